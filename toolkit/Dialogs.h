#pragma once
// The standard message dialog: kinds, buttons, titles and result codes, with a hook
// through which tests answer a dialog instead of waiting for a person.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/DialogTypes.h"
#include "toolkit/Graphics.h"
#include "toolkit/Types.h"

struct TDialogInfo {
  std::string Title;  // "Warning", "Error", "Information", "Confirm" or the application title
  std::string Message;
  TMsgDlgType Kind = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  TColor Colour = clBtnFace;
};

class QDialog;
class QFont;
class QMessageBox;
class QWidget;

// The title a dialog of this kind carries.
std::string DialogTitle(TMsgDlgType kind);

// The window a dialog shown now belongs to, as the forms find it (DialogOwner in
// Forms.h): the dialog is centred over it and uses its font. No window: the designed font.
struct TDialogOwner {
  QWidget* Window = nullptr;
  TFont Font;
};
using TDialogOwnerFinder = std::function<TDialogOwner()>;
void SetDialogOwnerFinder(TDialogOwnerFinder finder);

// The dialog as MessageDlg shows it, not yet shown: title, icon, message, colour, the
// owner's font, and each button's result code in its "result" property.
std::unique_ptr<QMessageBox> CreateMessageBox(const TDialogInfo& info);

// The width the message's label is given: its longest line in the font, up to half the
// screen's width, so that a line breaks only where the text breaks unless it is wider
// than that (as the platform's dialog breaks lines).
int MessageLabelWidth(const std::string& message, const QFont& font, int screenWidth);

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

// The input box as InputQuery shows it, not yet shown: the prompt, the field (object name
// "Field"), the error label ("Error") and the OK and Cancel buttons ("OK", "Cancel"), in the
// owner's font.
std::unique_ptr<QDialog> CreateInputDialog(const TInputInfo& info);

// Shows the input box modally. OK: true, with the field's text in value. Cancel or close:
// false, value unchanged.
bool InputQuery(const TInputInfo& info, std::string& value);

// While a hook is set, input boxes are not shown: the hook sees each one and returns the
// text entered and confirmed, or none for Cancel. A text that the check refuses counts as
// Cancel, as the box's OK stays disabled for it.
using TInputHook = std::function<std::optional<std::string>(const TInputInfo&)>;
void SetInputHook(TInputHook hook);
