#include "toolkit/ErrorGuard.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>
#include <utility>

#include "toolkit/Dialogs.h"

void ShowErrorBox(const std::string& message) {
  std::string text = message;
  if (!text.empty() && text.back() != '.') text += '.';
  MessageDlg(text, TMsgDlgType::mtError, mbOK);
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorBox(e.what());
  } catch (...) {
    ShowErrorBox("Unknown error");
  }
}

void QueueOnMainThread(std::function<void()> task) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app, [task = std::move(task)] { RunHandler(task); }, Qt::QueuedConnection);
}
