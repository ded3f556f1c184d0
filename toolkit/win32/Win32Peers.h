#pragma once
// The windows behind the Win32 peers, for the tests that drive the real windows (and for
// nothing in the portable toolkit): a peer's own window, and the system control inside it.
#include "toolkit/win32/Windows.h"

#include "toolkit/NativePeer.h"

namespace tk::win32 {

// The window that is the peer (a form's top-level window, a control's child window);
// nullptr for a peer of another backend.
HWND PeerWindow(const TControlPeer* peer);
// The system control that shows the peer (the EDIT of an edit, the BUTTON of a check
// box); the peer's window itself for the kinds we paint.
HWND PeerControl(const TControlPeer* peer);

}  // namespace tk::win32
