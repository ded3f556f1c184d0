#pragma once
// What the Win32 message loop asks of the windows before it dispatches a message: the
// active form's accelerators and its keyboard navigation (Tab between the controls).
#include "toolkit/win32/Windows.h"

namespace tk::win32 {

// true: the message was handled and is not dispatched. nullptr: none (the default).
using TMessageFilter = bool (*)(MSG& msg);
void SetMessageFilter(TMessageFilter filter);

}  // namespace tk::win32
