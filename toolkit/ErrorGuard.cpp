/*
 * Turns whatever a handler throws into an error box, including objects that are not a
 * std::exception.
 */
#include "toolkit/ErrorGuard.h"

#include <exception>
#include <utility>

#include "toolkit/Dialogs.h"

void ShowErrorBox(const std::string& message) {
  std::string text = message;
  // An empty message stays empty, and "Done." gets no second stop.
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
