#pragma once
// Forms and the application object: title, program path, message processing, hints and
// the standard error box through which every handler runs.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Controls.h"
#include "toolkit/ErrorGuard.h"

class TMainMenu;

enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// A top-level window. Its bounds are the window's place and size, menu bar included.
class TForm : public TWinControl {
 public:
  static const TMetaClass& StaticMetaClass();
  const TMetaClass& MetaClass() const override { return StaticMetaClass(); }

  explicit TForm(TComponent* owner = nullptr);
  ~TForm() override;

  void SetBounds(int left, int top, int width, int height) override;
  // The client area lies below the menu bar.
  int ClientWidth() const override;
  int ClientHeight() const override;
  TRect AlignArea() const override;
  // Makes the size such that the client area has this size.
  void SetClientSize(int width, int height);

  // Shows the main menu's items in a menu bar along the top of the window.
  void SetMenu(TMainMenu* menu);
  TMainMenu* Menu() const { return menu_; }

  // Links the focus chain of every tab stop of the window: each container's children
  // in their TabOrder, depth first.
  void ApplyTabOrder();

  TPosition Position() const { return position_; }
  void SetPosition(TPosition p) { position_ = p; }

  void Close();  // runs OnClose, then hides the window
  void ShowForm();

  TNotifyEvent OnCreate, OnDestroy;
  std::function<void(TObject* sender, TCloseAction& action)> OnClose;

  // Calls OnCreate once, through the application's guard.
  void DoCreate();
  // Calls OnDestroy once. The destructor calls it; a form whose OnDestroy handler uses
  // the form's own class calls it from its destructor, while that class is still whole.
  void DoDestroy();

 protected:
  bool IsWindow() const override { return true; }
  std::unique_ptr<tk::TControlPeer> CreatePeer() override;
  bool PeerCloseQuery() override;
  void PeerMenuChosen(TMenuItem* item) override;
  void TextChanged() override {}
  void FontChanged() override;

 private:
  tk::TFormPeer* FormPeer() const;  // nullptr until made
  int MenuBarHeight() const;
  // Constraints as the window's minimum and maximum size.
  void ApplySizeLimits();

  TMainMenu* menu_ = nullptr;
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
  // How often CancelHint was called: a cancelled tip closes only later, so tests count.
  int HintCancelCount() const { return hintCancelCount_; }
  // Shows the hint of the control under a point (client coordinates of that control).
  void ActivateHint(TControl* control, TPoint clientPoint);

  void CreateForm(TForm* form);
  TForm* MainForm() const { return mainForm_; }
  int Run();
  bool Terminated() const { return terminated_; }
  void Terminate();

 private:
  std::string title_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  int hintCancelCount_ = 0;
};

// The one application object, set by its constructor.
extern TApplication* Application;

// The screen: the active form.
TForm* ActiveForm();

// The screens' rectangles in desktop pixels, the primary screen first.
std::vector<TRect> ScreenRects();

// The form a dialog shown now belongs to: the active form, else the application's main
// form, else the first visible form; null when there is none. The dialog is centred over
// it and uses its font.
TForm* DialogOwner();
