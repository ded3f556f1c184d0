#pragma once
// The standard message dialog: kinds, buttons, titles and result codes, with a hook
// through which tests answer a dialog instead of waiting for a person; and the input box.
// The window system's backend shows them (toolkit/qt/QtDialogs.h, toolkit/win32).
#include <functional>
#include <optional>
#include <string>

#include "toolkit/DialogTypes.h"
#include "toolkit/GraphicsTypes.h"
#include "toolkit/Types.h"

class TControl;

struct TDialogInfo {
  std::string Title;  // "Warning", "Error", "Information", "Confirm" or the application title
  std::string Message;
  TMsgDlgType Kind = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  TColor Colour = clBtnFace;
};

// The application's title (TApplication::SetTitle sets it): the title of a custom dialog.
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// The title a dialog of this kind carries.
std::string DialogTitle(TMsgDlgType kind);

// The window a dialog shown now belongs to, as the forms find it (DialogOwner in
// Forms.h): the dialog is centred over it and uses its font. No window: the designed font.
struct TDialogOwner {
  TControl* Window = nullptr;
  void* Native = nullptr;  // the window system's window of it (TControlPeer::NativeHandle)
  TFont Font;
};
using TDialogOwnerFinder = std::function<TDialogOwner()>;
void SetDialogOwnerFinder(TDialogOwnerFinder finder);
TDialogOwner FindDialogOwner();

// Shows the dialog modally in the given background colour and returns its result code
// (mrOk 1, mrYes 6, mrNo 7, ...).
int MessageDlg(const std::string& message, TMsgDlgType kind, TMsgDlgButtons buttons, TColor colour = clBtnFace);

// While a hook is set, dialogs are not shown: the hook sees each one and returns its answer.
using TDialogHook = std::function<int(const TDialogInfo&)>;
void SetDialogHook(TDialogHook hook);

// What an input box asks (InputQuery): its title, the prompt above its one field, the text
// the field starts with, and the field's check.
struct TInputInfo {
  std::string Title;
  std::string Prompt;
  std::string Value;
  // The field's error for a text, "" when the text may be taken. While there is one, it
  // stands below the field and OK is disabled. None: every text may be taken.
  std::function<std::string(const std::string&)> Check;
};

// Shows the input box modally. OK: true, with the field's text in value. Cancel or close:
// false, value unchanged.
bool InputQuery(const TInputInfo& info, std::string& value);

// While a hook is set, input boxes are not shown: the hook sees each one and returns the
// text entered and confirmed, or none for Cancel. A text that the check refuses counts as
// Cancel, as the box's OK stays disabled for it.
using TInputHook = std::function<std::optional<std::string>(const TInputInfo&)>;
void SetInputHook(TInputHook hook);
