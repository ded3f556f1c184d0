#include "toolkit/Dialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <utility>

#include "toolkit/Graphics.h"

namespace {
TDialogHook& Hook() {
  static TDialogHook hook;
  return hook;
}

struct ButtonInfo {
  TMsgDlgBtn Button;
  const char* Text;
  int Result;
  QMessageBox::ButtonRole Role;
};

constexpr ButtonInfo kButtons[] = {
    {mbYes, "&Yes", mrYes, QMessageBox::YesRole},         {mbNo, "&No", mrNo, QMessageBox::NoRole},
    {mbOK, "OK", mrOk, QMessageBox::AcceptRole},          {mbCancel, "Cancel", mrCancel, QMessageBox::RejectRole},
    {mbAbort, "&Abort", mrAbort, QMessageBox::RejectRole}, {mbRetry, "&Retry", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "&Ignore", mrIgnore, QMessageBox::AcceptRole}, {mbAll, "&All", mrAll, QMessageBox::AcceptRole},
    {mbNoToAll, "N&o to All", mrNoToAll, QMessageBox::NoRole},
    {mbYesToAll, "Yes to &All", mrYesToAll, QMessageBox::YesRole}, {mbHelp, "&Help", mrNone, QMessageBox::HelpRole},
};
// The platform's dialog breaks a line only where it would pass half the screen's width;
// Qt's breaks much earlier. The label is given the room its longest line needs, up to that.
void KeepLinesWhole(QMessageBox& box, const std::string& message) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (!label) return;
  const QFontMetrics metrics(label->font());
  int widest = 0;
  for (const QString& line : QString::fromStdString(message).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  const QScreen* screen = box.screen();
  const int halfScreen = screen ? screen->availableGeometry().width() / 2 : widest;
  label->setMinimumWidth(std::min(widest + 1, halfScreen));
}

}  // namespace

std::string DialogTitle(TMsgDlgType kind) {
  switch (kind) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirm";
    case TMsgDlgType::mtCustom: break;
  }
  std::string app = QCoreApplication::applicationName().toStdString();
  return app;
}

void SetDialogHook(TDialogHook hook) { Hook() = std::move(hook); }

int MessageDlg(const std::string& message, TMsgDlgType kind, TMsgDlgButtons buttons, TColor colour) {
  TDialogInfo info{DialogTitle(kind), message, kind, buttons, colour};
  if (Hook()) return Hook()(info);

  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(info.Title));
  box.setText(QString::fromStdString(message));
  switch (kind) {
    case TMsgDlgType::mtWarning: box.setIcon(QMessageBox::Warning); break;
    case TMsgDlgType::mtError: box.setIcon(QMessageBox::Critical); break;
    case TMsgDlgType::mtInformation: box.setIcon(QMessageBox::Information); break;
    case TMsgDlgType::mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case TMsgDlgType::mtCustom: box.setIcon(QMessageBox::NoIcon); break;
  }
  QPalette pal = box.palette();
  pal.setColor(QPalette::Window, ToQColor(colour));
  box.setPalette(pal);
  box.setAutoFillBackground(true);
  std::vector<std::pair<QAbstractButton*, int>> results;
  for (const ButtonInfo& b : kButtons)
    if (buttons & b.Button) results.emplace_back(box.addButton(QString::fromUtf8(b.Text), b.Role), b.Result);
  if (results.empty()) results.emplace_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), mrOk);
  box.setDefaultButton(static_cast<QPushButton*>(results.front().first));
  KeepLinesWhole(box, message);
  box.exec();
  for (auto& [button, result] : results)
    if (box.clickedButton() == button) return result;
  return buttons & mbCancel ? mrCancel : mrNone;
}
