#pragma once
// The standard message dialog: kinds, buttons, titles and result codes, with a hook
// through which tests answer a dialog instead of waiting for a person.
#include <functional>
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

// The title a dialog of this kind carries.
std::string DialogTitle(TMsgDlgType kind);

// Shows the dialog modally in the given background colour and returns its result code
// (mrOk 1, mrYes 6, mrNo 7, ...).
int MessageDlg(const std::string& message, TMsgDlgType kind, TMsgDlgButtons buttons, TColor colour = clBtnFace);

// While a hook is set, dialogs are not shown: the hook sees each one and returns its answer.
using TDialogHook = std::function<int(const TDialogInfo&)>;
void SetDialogHook(TDialogHook hook);
