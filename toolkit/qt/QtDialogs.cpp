/*
 * Builds the message box and the input box as Qt widgets and runs them modally for the backend.
 * Building is kept apart from running: the Create functions return a finished dialog that is not
 * yet shown, and the Show functions execute it and translate the outcome. The two halves are tied
 * together by strings, the "result" property on each message button and the object name "Field" on
 * the input line, so a change to either must be made on both sides. Parent and font come from
 * FindDialogOwner.
 */
#include "toolkit/qt/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "toolkit/DialogsBackend.h"
#include "toolkit/qt/QtGraphics.h"

namespace {
// Ties a button flag to its caption, the code returned when it is clicked, and the role by which
// Qt places it in the button row.
struct ButtonInfo {
  TMsgDlgBtn Button;
  const char* Text;
  int Result;
  QMessageBox::ButtonRole Role;
};

// Row order matters: buttons are added in this order and the first one added becomes the default.
// With mbCancel and mbYes set, Yes is the default.
constexpr ButtonInfo kButtons[] = {
    {mbYes, "&Yes", mrYes, QMessageBox::YesRole},
    {mbNo, "&No", mrNo, QMessageBox::NoRole},
    {mbOK, "OK", mrOk, QMessageBox::AcceptRole},
    {mbCancel, "Cancel", mrCancel, QMessageBox::RejectRole},
    {mbAbort, "&Abort", mrAbort, QMessageBox::RejectRole},
    {mbRetry, "&Retry", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "&Ignore", mrIgnore, QMessageBox::AcceptRole},
    {mbAll, "&All", mrAll, QMessageBox::AcceptRole},
    {mbNoToAll, "N&o to All", mrNoToAll, QMessageBox::NoRole},
    {mbYesToAll, "Yes to &All", mrYesToAll, QMessageBox::YesRole},
    {mbHelp, "&Help", mrNone, QMessageBox::HelpRole},
};
}  // namespace

int MessageLabelWidth(const std::string& message, const QFont& font, int screenWidth) {
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const QString& line : QString::fromStdString(message).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  // One pixel is added to the widest line before the cap applies. On a screen 1920 wide, a line of
  // 300 gives 301 and a line of 1500 gives 960.
  return std::min(widest + 1, screenWidth / 2);
}

std::unique_ptr<QMessageBox> CreateMessageBox(const TDialogInfo& info) {
  const TDialogOwner found = FindDialogOwner();
  auto* owner = static_cast<QWidget*>(found.Native);
  // The box has both a Qt parent and a unique_ptr. Deleting it through the pointer also removes it
  // from the parent's children, so it is not deleted twice. Without an owner it is a top-level
  // window.
  auto box = std::make_unique<QMessageBox>(owner);
  // A title and a close button, as the platform's message box has: no minimise or maximise.
  box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  box->setFont(QtFont(found.Font));
  box->setWindowTitle(QString::fromStdString(info.Title));
  box->setText(QString::fromStdString(info.Message));
  switch (info.Kind) {
    case TMsgDlgType::mtWarning:
      box->setIcon(QMessageBox::Warning);
      break;
    case TMsgDlgType::mtError:
      box->setIcon(QMessageBox::Critical);
      break;
    case TMsgDlgType::mtInformation:
      box->setIcon(QMessageBox::Information);
      break;
    case TMsgDlgType::mtConfirmation:
      box->setIcon(QMessageBox::Question);
      break;
    case TMsgDlgType::mtCustom:
      box->setIcon(QMessageBox::NoIcon);
      break;
  }
  QPalette pal = box->palette();
  pal.setColor(QPalette::Window, ToQColor(info.Colour));
  box->setPalette(pal);
  box->setAutoFillBackground(true);
  QPushButton* first = nullptr;
  auto add = [&](const QString& text, QMessageBox::ButtonRole role, int result) {
    QPushButton* button = box->addButton(text, role);
    button->setProperty("result", result);
    if (!first) first = button;
  };
  for (const ButtonInfo& b : kButtons)
    if (info.Buttons & b.Button) add(QString::fromUtf8(b.Text), b.Role, b.Result);
  // When no flag matches a row, an OK button is added so that the box can still be answered.
  if (!first) add(QStringLiteral("OK"), QMessageBox::AcceptRole, mrOk);
  box->setDefaultButton(first);
  // This is the object name Qt itself gives the text label. If no label has that name, the box
  // simply keeps Qt's own width.
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    // Without a screen to measure, INT_MAX makes the half-width cap practically unlimited.
    const int screenWidth = screen ? screen->availableGeometry().width() : INT_MAX;
    label->setMinimumWidth(MessageLabelWidth(info.Message, label->font(), screenWidth));
  }
  return box;
}

std::unique_ptr<QDialog> CreateInputDialog(const TInputInfo& info) {
  const TDialogOwner found = FindDialogOwner();
  auto dialog = std::make_unique<QDialog>(static_cast<QWidget*>(found.Native));
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog->setFont(QtFont(found.Font));
  dialog->setWindowTitle(QString::fromStdString(info.Title));
  // The layout and the widgets below are children of the dialog, which deletes them, so plain new
  // is enough.
  auto* layout = new QVBoxLayout(dialog.get());
  auto* prompt = new QLabel(QString::fromStdString(info.Prompt), dialog.get());
  auto* field = new QLineEdit(QString::fromStdString(info.Value), dialog.get());
  field->setObjectName(QStringLiteral("Field"));
  // Wide enough for forty letters "x" in the field's font.
  field->setMinimumWidth(QFontMetrics(field->font()).horizontalAdvance(QLatin1Char('x')) * 40);
  prompt->setBuddy(field);
  auto* error = new QLabel(dialog.get());
  error->setObjectName(QStringLiteral("Error"));
  error->setWordWrap(true);
  QPalette errorPalette = error->palette();
  errorPalette.setColor(QPalette::WindowText, Qt::red);
  error->setPalette(errorPalette);
  auto* buttons = new QDialogButtonBox(dialog.get());
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("Cancel"));
  layout->addWidget(prompt);
  layout->addWidget(field);
  layout->addWidget(error);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
  // An empty answer from the check means the text is acceptable, as does having no check. Any
  // other answer is shown as the error and disables OK until the text changes to something
  // acceptable. The check function is copied into the lambda, so it does not depend on info
  // staying alive.
  const auto check = [check = info.Check, field, error, ok] {
    const std::string problem = check ? check(field->text().toStdString()) : std::string();
    error->setText(QString::fromStdString(problem));
    error->setVisible(!problem.empty());
    ok->setEnabled(problem.empty());
  };
  QObject::connect(field, &QLineEdit::textChanged, dialog.get(), check);
  // textChanged reports only later edits, so the starting value has to be checked here. This also
  // hides the error label when there is nothing to report.
  check();
  return dialog;
}

namespace tk::backend {

int ShowMessageDialog(const TDialogInfo& info) {
  std::unique_ptr<QMessageBox> box = CreateMessageBox(info);
  box->exec();
  if (QAbstractButton* clicked = box->clickedButton()) return clicked->property("result").toInt();
  // With no clicked button, the answer is Cancel if the box offered it, otherwise mrNone.
  return info.Buttons & mbCancel ? mrCancel : mrNone;
}

bool ShowInputDialog(const TInputInfo& info, std::string& value) {
  const std::unique_ptr<QDialog> dialog = CreateInputDialog(info);
  // On cancel the caller's value is left as it was.
  if (dialog->exec() != QDialog::Accepted) return false;
  value = dialog->findChild<QLineEdit*>(QStringLiteral("Field"))->text().toStdString();
  return true;
}

}  // namespace tk::backend
