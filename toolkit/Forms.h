#pragma once
// Forms and the application object: title, program path, message processing, hints and
// the standard error box through which every handler runs.
#include <QApplication>

#include <exception>
#include <functional>
#include <string>

#include "toolkit/Controls.h"

enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
                 poMainFormCenter, poOwnerFormCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// A top-level window. Its bounds are the window's outer place and size.
class TForm : public TWinControl {
  Q_OBJECT
 public:
  explicit TForm(TComponent* owner = nullptr);
  ~TForm() override;

  void SetBounds(int left, int top, int width, int height) override;
  int ClientWidth() const override;
  int ClientHeight() const override;
  // Makes the outer size such that the client area has this size.
  void SetClientSize(int width, int height);

  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }

  void Close();  // runs OnClose, then hides the window
  void ShowForm();

  TNotifyEvent OnCreate, OnDestroy;
  std::function<void(TObject* sender, TCloseAction& action)> OnClose;

  // Calls OnCreate once, through the application's guard.
  void DoCreate();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void TextChanged() override;
  // The frame the window manager adds around the client area.
  QMargins FrameMargins() const;

 private:
  TPosition position_ = poDefaultPosOnly;
  bool closing_ = false;
  bool destroyCalled_ = false;
};

class TApplication {
 public:
  TApplication(int& argc, char** argv);
  ~TApplication();

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& t);
  // The full path of the running program file.
  std::string ExeName() const;

  void ProcessMessages();
  // Runs a handler; an error it raises is shown in the standard error box, never passed on.
  void Guard(const std::function<void()>& handler);
  void ShowException(const std::exception& e);
  void ShowException(const std::string& message);

  void CancelHint();
  // Shows the hint of the control under a point (client coordinates of that control).
  void ActivateHint(TControl* control, TPoint clientPoint);

  void CreateForm(TForm* form);
  TForm* MainForm() const { return mainForm_; }
  int Run();
  bool Terminated() const { return terminated_; }
  void Terminate();

  QApplication& Qt() { return app_; }

 private:
  QApplication app_;
  std::string title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
};

// The one application object, set by its constructor.
extern TApplication* Application;

// The screen: the active form.
TForm* ActiveForm();
