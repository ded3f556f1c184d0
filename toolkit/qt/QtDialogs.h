#pragma once
// The Qt backend's dialogs, as MessageDlg and InputQuery show them, to be looked at by
// tests before they are shown.
#include <QDialog>
#include <QFont>
#include <QMessageBox>

#include <memory>
#include <string>

#include "toolkit/Dialogs.h"

// The dialog as MessageDlg shows it, not yet shown: title, icon, message, colour, the
// owner's font, and each button's result code in its "result" property.
std::unique_ptr<QMessageBox> CreateMessageBox(const TDialogInfo& info);

// The width the message's label is given: its longest line in the font, up to half the
// screen's width, so that a line breaks only where the text breaks unless it is wider
// than that (as the platform's dialog breaks lines).
int MessageLabelWidth(const std::string& message, const QFont& font, int screenWidth);

// The input box as InputQuery shows it, not yet shown: the prompt, the field (object name
// "Field"), the error label ("Error") and the OK and Cancel buttons ("OK", "Cancel"), in the
// owner's font.
std::unique_ptr<QDialog> CreateInputDialog(const TInputInfo& info);
