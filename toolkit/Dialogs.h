#pragma once
// The standard message dialog: kinds, buttons, titles and result codes, with a hook
// through which tests answer a dialog instead of waiting for a person.
#include <functional>
#include <memory>
#include <string>

#include "toolkit/DialogTypes.h"
#include "toolkit/Types.h"

struct TDialogInfo {
  std::string Title;    // "Warning", "Error", "Information", "Confirm" or the application title
  std::string Message;
  TMsgDlgType Kind = TMsgDlgType::mtInformation;
  TMsgDlgButtons Buttons = mbOK;
  TColor Colour = clBtnFace;
};

class QFont;
class QMessageBox;
class TForm;

// The title a dialog of this kind carries.
std::string DialogTitle(TMsgDlgType kind);

// The form a dialog shown now belongs to: the active form, else the application's main
// form, else the first visible form; null when there is none. The dialog is centred over
// it and uses its font.
TForm* DialogOwner();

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
