/*
 * Gives drawing and pixel reading on a control's window, or on the screen when the window is null,
 * by forwarding to a backend peer; construction makes the control's own peer if needed.
 */
#include "toolkit/DrawingSurface.h"

#include "toolkit/Controls.h"

TDrawingSurface::TDrawingSurface(TControl* window)
    : screen_(window == nullptr), peer_(tk::backend::CreateSurfacePeer(window ? window->Peer() : nullptr)) {}

TDrawingSurface::~TDrawingSurface() = default;

TRect TDrawingSurface::Bounds() const { return peer_->Bounds(); }

void TDrawingSurface::DrawFocusRect(const TRect& r) { peer_->DrawFocusRect(r); }

TColor TDrawingSurface::Pixel(int x, int y) const { return peer_->Pixel(x, y); }

TColor TDrawingSurface::OriginalPixel(int x, int y) const { return peer_->OriginalPixel(x, y); }
