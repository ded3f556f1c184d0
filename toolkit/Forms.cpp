#include "toolkit/Forms.h"

#include <QCloseEvent>
#include <QScreen>
#include <QToolTip>

#include "toolkit/Dialogs.h"

TApplication* Application = nullptr;

// ---- TForm

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  setWindowFlag(Qt::Window, true);
  setAttribute(Qt::WA_DeleteOnClose, false);
  SetParentColor(false);
  SetVisible(false);
}

TForm::~TForm() {
  if (!destroyCalled_ && OnDestroy) {
    destroyCalled_ = true;
    if (Application) Application->Guard([&] { OnDestroy(this); });
    else OnDestroy(this);
  }
}

QMargins TForm::FrameMargins() const {
  QRect frame = frameGeometry(), inner = geometry();
  if (!testAttribute(Qt::WA_WState_Created)) return {};
  return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                  frame.bottom() - inner.bottom());
}

void TForm::SetBounds(int left, int top, int width, int height) {
  QMargins m = FrameMargins();
  TWinControl::SetBounds(left, top, width, height);
  // The window's outer place and size: the client area is smaller by the frame.
  setGeometry(left + m.left(), top + m.top(), std::max(0, width - m.left() - m.right()),
              std::max(0, height - m.top() - m.bottom()));
  Realign();
}

int TForm::ClientWidth() const { return geometry().width(); }
int TForm::ClientHeight() const { return geometry().height(); }

void TForm::SetClientSize(int width, int height) {
  QMargins m = FrameMargins();
  SetBounds(Left(), Top(), width + m.left() + m.right(), height + m.top() + m.bottom());
}

void TForm::TextChanged() { setWindowTitle(QString::fromStdString(Caption())); }

void TForm::ShowForm() {
  SetVisible(true);
  show();
}

void TForm::Close() { QWidget::close(); }

void TForm::closeEvent(QCloseEvent* e) {
  TCloseAction action = caHide;
  if (OnClose && !closing_) {
    closing_ = true;
    if (Application) Application->Guard([&] { OnClose(this, action); });
    else OnClose(this, action);
    closing_ = false;
  }
  if (action == caNone) {
    e->ignore();
    return;
  }
  e->accept();
  if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::DoCreate() {
  if (!OnCreate) return;
  if (Application) Application->Guard([&] { OnCreate(this); });
  else OnCreate(this);
}

// ---- TApplication

TApplication::TApplication(int& argc, char** argv) : app_(argc, argv) {
  Application = this;
  app_.setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& t) {
  title_ = t;
  QApplication::setApplicationDisplayName(QString::fromStdString(t));
  QApplication::setApplicationName(QString::fromStdString(t));
}

std::string TApplication::ExeName() const { return QCoreApplication::applicationFilePath().toStdString(); }

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(std::string("Unknown error"));
  }
}

void TApplication::ShowException(const std::exception& e) { ShowException(std::string(e.what())); }

void TApplication::ShowException(const std::string& message) {
  std::string text = message;
  if (!text.empty() && text.back() != '.') text += '.';
  MessageDlg(text, TMsgDlgType::mtError, mbOK);
}

void TApplication::CancelHint() { QToolTip::hideText(); }

void TApplication::ActivateHint(TControl* control, TPoint clientPoint) {
  if (!control) return;
  QPoint global = control->mapToGlobal(QPoint(clientPoint.X, clientPoint.Y));
  QToolTip::showText(global, control->toolTip(), control);
}

void TApplication::CreateForm(TForm* form) {
  if (!mainForm_) mainForm_ = form;
}

void TApplication::Terminate() {
  terminated_ = true;
  app_.quit();
}

int TApplication::Run() {
  if (!mainForm_) return 0;
  mainForm_->ShowForm();
  if (terminated_) return 0;
  return app_.exec();
}

TForm* ActiveForm() { return dynamic_cast<TForm*>(QApplication::activeWindow()); }
