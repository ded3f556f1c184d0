#pragma once
// The standard message dialog: kinds, buttons, titles and result codes, with a hook
// through which tests answer a dialog instead of waiting for a person.
#include <functional>
#include <memory>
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
