#pragma once
// What the dialogs ask of the window system's backend: to show a dialog modally, once no
// hook has answered it.
#include <string>

struct TDialogInfo;
struct TInputInfo;

namespace tk::backend {
// The result code of the button chosen (mrOk, mrYes, ...); closed without one: mrCancel
// when there is a Cancel button, else mrNone.
int ShowMessageDialog(const TDialogInfo& info);
bool ShowInputDialog(const TInputInfo& info, std::string& value);
}  // namespace tk::backend
