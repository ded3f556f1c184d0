/*
 * Routes message and input dialogs either to a hook, when one is set, or to the window system's
 * backend. The hooks, the owner finder and the application title are shared by the whole program
 * and replaced through the setters.
 */
#include "toolkit/Dialogs.h"

#include <utility>

#include "toolkit/DialogsBackend.h"

namespace {
// A local static is made on first use, so a setter works even when called during another file's
// static initialization.
TDialogHook& Hook() {
  static TDialogHook hook;
  return hook;
}

TInputHook& InputHook() {
  static TInputHook hook;
  return hook;
}

TDialogOwnerFinder& OwnerFinder() {
  static TDialogOwnerFinder finder;
  return finder;
}

std::string& Title() {
  static std::string title;
  return title;
}
}  // namespace

void SetApplicationTitle(const std::string& title) { Title() = title; }
const std::string& ApplicationTitle() { return Title(); }

std::string DialogTitle(TMsgDlgType kind) {
  switch (kind) {
    case TMsgDlgType::mtWarning:
      return "Warning";
    case TMsgDlgType::mtError:
      return "Error";
    case TMsgDlgType::mtInformation:
      return "Information";
    case TMsgDlgType::mtConfirmation:
      return "Confirm";
    case TMsgDlgType::mtCustom:
      break;
  }
  return ApplicationTitle();
}

void SetDialogHook(TDialogHook hook) { Hook() = std::move(hook); }

void SetDialogOwnerFinder(TDialogOwnerFinder finder) { OwnerFinder() = std::move(finder); }

// Without a finder the result has null windows and a default font.
TDialogOwner FindDialogOwner() { return OwnerFinder() ? OwnerFinder()() : TDialogOwner{}; }

int MessageDlg(const std::string& message, TMsgDlgType kind, TMsgDlgButtons buttons, TColor colour) {
  TDialogInfo info{DialogTitle(kind), message, kind, buttons, colour};
  if (Hook()) return Hook()(info);
  return tk::backend::ShowMessageDialog(info);
}

void SetInputHook(TInputHook hook) { InputHook() = std::move(hook); }

bool InputQuery(const TInputInfo& info, std::string& value) {
  if (InputHook()) {
    const std::optional<std::string> entered = InputHook()(info);
    // No answer and a text for which Check returns a message both leave value untouched; an empty
    // message accepts the text.
    if (!entered || (info.Check && !info.Check(*entered).empty())) return false;
    value = *entered;
    return true;
  }
  return tk::backend::ShowInputDialog(info, value);
}
