// The Win32 backend's native peers (toolkit/NativePeer.h). Each peer is a window: forms
// are top-level windows of our class "QuarnelForm"; painted controls, labels and
// containers are child windows of our class "QuarnelControl" that compose their picture
// in a DIB section and show it in one BitBlt; the system's controls (EDIT, BUTTON,
// COMBOBOX, comctl32's status bar, up-down, track bar, tab and month calendar controls)
// sit inside a window of our class that is their peer, so that their notifications always
// reach it wherever the peer is moved. A peer without a parent lives under a hidden
// parking window. Text is UTF-8 here and UTF-16 at every call.
#include "toolkit/win32/Win32Window.h"

#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/Text.h"
#include "toolkit/Graphics.h"
#include "toolkit/Menus.h"
#include "toolkit/NativePeer.h"
#include "toolkit/win32/Win32MessageFilter.h"
#include "toolkit/win32/Win32Peers.h"

namespace tk {
namespace {

using platform::windows::Utf8;
using platform::windows::Wide;
using namespace tk::win32;
using namespace tk::backend;

// The window property under which a peer's own window keeps the pointer to its PeerBase; From
// reads it back.
constexpr wchar_t kPeerProperty[] = L"QuarnelPeer";
constexpr int kInnerId = 1;
// Menu ids count up from here in the order of FormPeer's items_, so id 1002 is items_[2].
constexpr UINT kFirstMenuId = 1000;

// Keeps the low 24 bits, the 0x00BBGGRR part that GDI takes as a COLORREF.
COLORREF Ref(TColor colour) { return static_cast<COLORREF>(ColorToRGB(colour) & 0xFFFFFF); }

// A mouse message carries Shift, Ctrl and the buttons in wParam but not Alt, so Alt is asked of
// the keyboard state. GetKeyState is negative while the key is down.
TShiftState ShiftOf(WPARAM keys) {
  TShiftState s = 0;
  if (keys & MK_SHIFT) s |= ssShift;
  if (keys & MK_CONTROL) s |= ssCtrl;
  if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
  if (keys & MK_LBUTTON) s |= ssLeft;
  if (keys & MK_RBUTTON) s |= ssRight;
  if (keys & MK_MBUTTON) s |= ssMiddle;
  return s;
}

// Key messages carry no modifiers in wParam, so the three of them come from the keyboard state
// that belongs to the message being handled.
TShiftState KeyShift() {
  TShiftState s = 0;
  if (::GetKeyState(VK_SHIFT) < 0) s |= ssShift;
  if (::GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
  if (::GetKeyState(VK_MENU) < 0) s |= ssAlt;
  return s;
}

void Fill(HDC dc, int w, int h, TColor colour) {
  RECT r{0, 0, w, h};
  ::FillRect(dc, &r, SolidBrush(colour));
}

class PeerBase;

// The hidden top-level window that holds the peers without a parent.
HWND ParkingWindow();

// Made on first use and not deleted, so a peer that is destroyed while the program ends can still
// use it in its destructor.
THints& Hints() {
  static THints* hints = new THints;
  return *hints;
}

// ---- the base of every peer

class PeerBase : public virtual TControlPeer, public TMessageHandler {
 public:
  // Keeps a reference to events, which must therefore outlive the peer. No window exists yet: the
  // derived constructor makes it, because the kind of window depends on the class.
  explicit PeerBase(TPeerEvents& events) : events_(events) {}
  // The flag goes down first, so that a method further up the stack that holds a copy of alive_
  // learns that the peer is gone and touches no member of it.
  ~PeerBase() override {
    *alive_ = false;
    // The children move to the parking window before this window is destroyed, because
    // DestroyWindow would destroy their windows with it while their peers live on. The loop runs
    // over a copy, since SetParent erases the child from children_.
    for (PeerBase* child : std::vector<PeerBase*>(children_)) child->SetParent(nullptr);
    if (parent_) std::erase(parent_->children_, this);
    if (hwnd_) {
      Hints().Set(HintWindow(), "");
      // The capture may lie with the wrapper or with the system control inside it, so both are
      // compared before it is released.
      if (::GetCapture() == hwnd_ || (inner_ && ::GetCapture() == inner_)) ::ReleaseCapture();
      ::RemovePropW(hwnd_, kPeerProperty);
      ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);  // no message reaches the peer from now on
      ::DestroyWindow(hwnd_);
    }
  }

  // Gives null for a window that is not a peer's own, such as the system control inside a wrapper,
  // because the property is set on hwnd_ alone.
  static PeerBase* From(HWND window) {
    return window ? static_cast<PeerBase*>(::GetPropW(window, kPeerProperty)) : nullptr;
  }

  // ---- TControlPeer
  void SetParent(TControlPeer* parent) override {
    // TControlPeer is a virtual base, from which static_cast cannot go down, so the cast is
    // dynamic. A null parent gives null, which means the parking window.
    auto* p = dynamic_cast<PeerBase*>(parent);
    // A new peer has no parent and its window already lies under the parking window, so
    // SetParent(nullptr) on it rightly does nothing.
    if (p == parent_) return;
    if (parent_) std::erase(parent_->children_, this);
    parent_ = p;
    if (parent_) parent_->children_.push_back(this);
    // The bounds are applied again after the move because the window's y depends on the new
    // parent's ClientTop.
    if (!IsTopLevel()) {
      ::SetParent(hwnd_, parent_ ? parent_->hwnd_ : ParkingWindow());
      ApplyBounds();
    }
  }
  void SetBounds(const TRect& bounds) override {
    bounds_ = bounds;
    ApplyBounds();
  }
  TRect Bounds() const override { return bounds_; }
  void SetVisible(bool visible) override {
    visible_ = visible;
    ::ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
  }
  // IsWindowVisible looks at the ancestors too, so a visible control on a hidden form does not
  // count as showing.
  bool Showing() const override { return parent_ && ::IsWindowVisible(hwnd_); }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    ::EnableWindow(hwnd_, enabled);
    // A system control greys itself when its own window is disabled; disabling the wrapper would
    // stop its input but leave it looking enabled.
    if (inner_ != hwnd_) ::EnableWindow(inner_, enabled);
    ::InvalidateRect(hwnd_, nullptr, FALSE);
  }
  void SetColor(TColor color) override {
    color_ = color;
    ::InvalidateRect(hwnd_, nullptr, FALSE);
    // TRUE erases the system control's background, so that it asks for its colours again and shows
    // the new one over its whole area.
    if (inner_ != hwnd_) ::InvalidateRect(inner_, nullptr, TRUE);
  }
  void SetFont(const TFont& font) override {
    font_ = font;
    if (inner_ != hwnd_) win32::SetFont(inner_, font);
    ::InvalidateRect(hwnd_, nullptr, FALSE);
  }
  // Stores the text for peers that paint it themselves. The peers around a system control override
  // this and write to the control.
  void SetText(const std::string& text) override {
    text_ = text;
    ::InvalidateRect(hwnd_, nullptr, FALSE);
  }
  void SetHint(const std::string& hint) override { Hints().Set(HintWindow(), hint); }
  // TTM_POPUP shows the tip where the last mouse message was, so the point passed in is not used.
  void ShowHintAt(TPoint) override {
    if (HWND tip = Hints().Window()) ::SendMessageW(tip, TTM_POPUP, 0, 0);
  }
  void SetTabStop(bool tabStop) override {
    tabStop_ = tabStop;
    // The tab stop belongs to the window that takes the focus: the system control in a wrapped
    // peer, the peer's window otherwise.
    HWND w = inner_;
    LONG_PTR style = ::GetWindowLongPtrW(w, GWL_STYLE);
    ::SetWindowLongPtrW(w, GWL_STYLE, tabStop ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP)));
    // The dialog manager goes into a window marked as a control parent instead of stopping at it,
    // so an own window is either a tab stop or a control parent. A wrapper stays a control parent,
    // since its stop lies inside.
    if (inner_ == hwnd_ && !IsTopLevel()) {
      LONG_PTR ex = ::GetWindowLongPtrW(w, GWL_EXSTYLE);
      ::SetWindowLongPtrW(w, GWL_EXSTYLE, tabStop ? (ex & ~LONG_PTR(WS_EX_CONTROLPARENT)) : (ex | WS_EX_CONTROLPARENT));
    }
  }
  void SetCursor(TCursorKind cursor) override { cursor_ = cursor; }
  void Invalidate() override { ::InvalidateRect(hwnd_, nullptr, FALSE); }
  void PaintNow() override {
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  void SetCapture(bool capture) override {
    pressCapture_ = false;  // the control's own capture: it releases it
    // Releases the capture when this peer has it, so that a late call does not take the mouse from
    // another window.
    if (capture)
      ::SetCapture(inner_);
    else if (::GetCapture() == inner_)
      ::ReleaseCapture();
  }
  void SetFocus() override { ::SetFocus(inner_); }
  bool Focused() const override { return ::GetFocus() == inner_; }
  void BringToFront() override {
    ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  TPoint ClientToScreen(TPoint p) const override {
    // Toolkit y = 0 is the top of the menu bar, the window's y = 0 the line below it. With a bar
    // of 20 and a client area starting at screen (100, 150), the point (0, 0) becomes (0, -20) and
    // then (100, 130).
    POINT q{p.X, p.Y - ClientTop()};
    ::ClientToScreen(hwnd_, &q);
    return {q.x, q.y};
  }
  TPoint ScreenToClient(TPoint p) const override {
    POINT q{p.X, p.Y};
    ::ScreenToClient(hwnd_, &q);
    return {q.x, q.y + ClientTop()};
  }

  // The window system's object of the peer (TControlPeer's NativeHandle).
  void* NativeHandle() const { return hwnd_; }
  HWND Window() const { return hwnd_; }
  HWND Inner() const { return inner_; }
  TPeerEvents& Events() { return events_; }

  // Where the children's y = 0 lies in the toolkit's coordinates: a form's menu bar is
  // above its client area.
  virtual int ClientTop() const { return 0; }
  // A picture of the peer's own, which children that let their parent show through copy.
  virtual const TDibPicture* Picture() const { return nullptr; }
  // Fills its whole background itself (no parent shows through it).
  virtual bool Opaque() const { return true; }

  // Draws into dc (w x h, the peer's client area) what the parent shows behind the peer:
  // the nearest ancestor's picture, or its colour.
  void ParentBackground(HDC dc, int w, int h) const {
    // x and y hold this peer's origin in the coordinates of the ancestor being looked at, so that
    // the right part of its picture is copied. For a label at (10, 5) in a container the copy
    // starts at (10, 5) of the container's picture.
    int x = bounds_.Left, y = bounds_.Top;
    for (const PeerBase* p = parent_; p; p = p->parent_) {
      // Goes from toolkit coordinates to the ancestor's client area, in which its picture is
      // drawn.
      y -= p->ClientTop();
      if (const TDibPicture* picture = p->Picture()) {
        ::BitBlt(dc, 0, 0, w, h, picture->Dc(), x, y, SRCCOPY);
        return;
      }
      if (p->Opaque()) {
        Fill(dc, w, h, p->color_);
        return;
      }
      // This ancestor has no picture and is see-through itself, so the search goes on with the
      // origin moved into its parent's coordinates.
      x += p->bounds_.Left;
      y += p->bounds_.Top;
    }
    // No ancestor could show anything, as for a peer without a parent: the plain face colour
    // stands in.
    Fill(dc, w, h, clBtnFace);
  }

  // Takes the messages of both windows. Those of the system control go to InnerMessage; those of
  // the peer's own window are first searched for what the control sends its parent, and the rest
  // goes to OwnMessage, which derived classes extend.
  bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (window == inner_ && inner_ != hwnd_) return InnerMessage(message, wParam, lParam, result);
    // What is not a message of the inner control's goes on to the peer's own handling.
    switch (message) {
      case WM_SIZE:
        // Keeps the system control as large as its wrapper. The message then goes on to
        // OwnMessage, where the spin edit and the page control lay out their parts afresh.
        if (inner_ != hwnd_) ::MoveWindow(inner_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;
      case WM_COMMAND:
        // Control notifications carry the control's window in lParam and the code in the high word
        // of wParam. Menu commands have lParam 0, so they pass on to FormPeer's OwnMessage.
        if (reinterpret_cast<HWND>(lParam) == inner_ && inner_ != hwnd_) {
          Command(HIWORD(wParam));
          result = 0;
          return true;
        }
        break;
      case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == inner_ && inner_ != hwnd_) {
          result = Notify(*header);
          return true;
        }
        break;
      }
      case WM_HSCROLL:
      case WM_VSCROLL:
        // lParam is the sending control, as with a track bar or an up-down; it is 0 for a window's
        // own scroll bars. The position is not taken from the message: Scrolled asks the control.
        if (inner_ != hwnd_ && lParam) {
          Scrolled();
          result = 0;
          return true;
        }
        break;
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORLISTBOX:
        // The answer is the brush the system control paints its background with; the text colours
        // are set in the DC on the way.
        if (inner_ != hwnd_) {
          result = ControlColours(reinterpret_cast<HDC>(wParam), message);
          return true;
        }
        break;
      case WM_SYSCOMMAND:
        // The status bar's size grip sizes the top-level window, not the peer.
        if ((wParam & 0xFFF0) == SC_SIZE && !IsTopLevel()) {
          // The low four bits of wParam are the system's own, so the test masks them: 0xF008
          // becomes 0xF000, which is SC_SIZE. The unmasked value is passed on, so that the edge
          // being dragged is not lost.
          result = ::SendMessageW(::GetAncestor(hwnd_, GA_ROOT), message, wParam, lParam);
          return true;
        }
        break;
      default:
        break;
    }
    return OwnMessage(window, message, wParam, lParam, result);
  }

 protected:
  // Makes the peer's window: an own-class child (inner = the same window), or a wrapper
  // of our class with the system control inside it.
  // An own window is a control parent (Tab goes into its children) until it is a tab stop
  // itself.
  void MakeOwn() {
    // Starts at size 0 and hidden under the parking window. SetParent, SetBounds and SetVisible
    // bring it to its place, in whatever order the toolkit calls them.
    hwnd_ = CreatePaintedWindow(ParkingWindow(), this, 0, 0, 0, 0);
    inner_ = hwnd_;
    ::SetPropW(hwnd_, kPeerProperty, this);
    ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, ::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    ::ShowWindow(hwnd_, SW_HIDE);
  }
  template <class Make>
  void MakeWrapped(Make make) {
    // Until make returns, inner_ is still the wrapper, so what the control sends its parent while
    // it is being created is not taken for a notification. Subclass comes after that and brings
    // the control's own messages to HandleMessage.
    MakeOwn();
    ::SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, ::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    inner_ = make(hwnd_);
    Subclass(inner_, this);
    win32::SetFont(inner_, font_);
  }

  virtual bool IsTopLevel() const { return false; }
  // The toolkit's bounds as the window's.
  virtual void ApplyBounds() {
    // The children's place counts from the top of the menu bar, the window's from below it: Top 30
    // under a bar of 20 gives y = 10. Negative sizes become 0.
    const int top = parent_ ? parent_->ClientTop() : 0;
    ::SetWindowPos(hwnd_, nullptr, bounds_.Left, bounds_.Top - top, std::max(0, bounds_.Width()),
                   std::max(0, bounds_.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The window the tooltip watches.
  HWND HintWindow() const { return inner_; }

  // A system control's notifications.
  virtual void Command(WORD) {}
  virtual LRESULT Notify(const NMHDR&) { return 0; }
  virtual void Scrolled() {}
  virtual LRESULT ControlColours(HDC dc, UINT) { return FieldColours(dc, color_, font_.Color); }

  // Messages of the inner system control, before its own procedure.
  virtual bool InnerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
      case WM_SETFOCUS:
      case WM_KILLFOCUS: {
        const auto alive = alive_;
        events_.PeerFocusChanged(message == WM_SETFOCUS);
        (void)alive;
        return false;
      }
      case WM_KEYDOWN:
        return KeyDown(wParam, result);
      case WM_SETCURSOR:
        return SetCursorShape(result);
      default:
        break;
    }
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) Mouse(message, wParam, lParam);
    return false;
  }

  // Messages of the peer's own window.
  virtual bool OwnMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
      case WM_ERASEBKGND:
        // Claims that the background is erased. Paint covers the whole window from a finished
        // picture, and an erase before it would flicker.
        result = 1;
        return true;
      case WM_PAINT:
        Paint();
        result = 0;
        return true;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        // In a wrapped peer InnerMessage reports the system control's focus; the wrapper's own
        // must not be reported a second time.
        if (inner_ == hwnd_) events_.PeerFocusChanged(message == WM_SETFOCUS);
        return false;
      case WM_GETDLGCODE:
        // Asks the dialog manager for arrow keys and characters. Tab is not asked for, so it still
        // moves the focus.
        result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
      case WM_KEYDOWN:
        return KeyDown(wParam, result);
      case WM_SETCURSOR:
        // DefWindowProc offers WM_SETCURSOR to the parent windows first, so without the test for
        // its own window a parent would force its cursor on its children.
        if (reinterpret_cast<HWND>(wParam) == hwnd_ && LOWORD(lParam) == HTCLIENT) return SetCursorShape(result);
        return false;
      default:
        break;
    }
    if (message == WM_CAPTURECHANGED) {
      // Another window has the mouse now, so the button-up that follows must not release a capture
      // that is no longer this press's.
      pressCapture_ = false;
      return false;
    }
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && inner_ == hwnd_) {
      // The second press of a double click comes as a DBLCLK message in place of the DOWN one, so
      // it has to count as a press too.
      const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
                         message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
      const bool release = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
      if ((message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) && tabStop_) ::SetFocus(hwnd_);
      // A press takes the mouse until the last button goes up, as the Qt backend's widgets do,
      // so that a drag goes on outside the window.
      if (press && ::GetCapture() != hwnd_) {
        ::SetCapture(hwnd_);
        // Marks the capture as taken here. SetCapture clears the mark, and then the capture stays
        // until the control releases it.
        pressCapture_ = true;
      }
      // The handler may destroy this peer. The copied pointer keeps the flag readable afterwards,
      // and members are read only while it is still true.
      const auto alive = alive_;
      Mouse(message, wParam, lParam);
      // wParam names the buttons still down: with left and right pressed, letting go of the left
      // one leaves MK_RBUTTON set, and the capture stays until the right one goes up.
      if (*alive && release && pressCapture_ && !(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) &&
          ::GetCapture() == hwnd_) {
        pressCapture_ = false;
        ::ReleaseCapture();
      }
      result = 0;
      return true;
    }
    return false;
  }

  // WM_PAINT of an own window: the background, as the peer's kind shows it.
  virtual void Paint() {
    // PaintWindow prepares picture_ in the peer's colour and shows it; a see-through peer draws
    // its parent's picture over that colour first.
    PaintWindow(hwnd_, picture_, color_, [&](const TPixelView& view) {
      if (!Opaque()) ParentBackground(picture_.Dc(), view.Width, view.Height);
    });
  }
  // After the peer's own picture changed, the children that show it through repaint.
  void RepaintSeeThroughChildren() {
    // A see-through child has copied pixels from this picture, so it would go on showing the old
    // ones until it paints again.
    for (PeerBase* child : children_)
      if (!child->Opaque()) ::InvalidateRect(child->hwnd_, nullptr, FALSE);
  }

  // A key down goes to the control; handled there, the window sees no more of it.
  bool KeyDown(WPARAM key, LRESULT& result) {
    // The key goes out as its virtual-key code. When the toolkit does not use it, false lets the
    // window handle it as usual.
    if (!events_.PeerKeyDown(static_cast<int>(key), KeyShift())) return false;
    result = 0;
    return true;
  }

  bool SetCursorShape(LRESULT& result) {
    // For the default the system chooses, so an edit field keeps its text cursor. A kind that is
    // neither Default nor SizeWE gets the north-south arrow.
    if (cursor_ == TCursorKind::Default) return false;
    ::SetCursor(
        ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(cursor_ == TCursorKind::SizeWE ? IDC_SIZEWE : IDC_SIZENS)));
    result = TRUE;
    return true;
  }

  void Mouse(UINT message, WPARAM wParam, LPARAM lParam) {
    // The cast to short keeps the sign: during a captured drag the mouse may be left of the
    // window, and 0xFFF6 must read as -10, not 65526.
    const int x = static_cast<short>(LOWORD(lParam));
    // A form's mouse position is moved into toolkit coordinates, which start at the top of the
    // menu bar; in other peers both are the same.
    const int y = static_cast<short>(HIWORD(lParam)) + (IsTopLevel() ? ClientTop() : 0);
    const TShiftState shift = ShiftOf(wParam);
    switch (message) {
      case WM_MOUSEMOVE:
        events_.PeerMouseMove(shift, x, y);
        break;
      case WM_LBUTTONDOWN:
        events_.PeerMouseDown(mbLeft, shift, x, y);
        break;
      case WM_RBUTTONDOWN:
        events_.PeerMouseDown(mbRight, shift, x, y);
        break;
      case WM_MBUTTONDOWN:
        events_.PeerMouseDown(mbMiddle, shift, x, y);
        break;
      case WM_LBUTTONUP:
        events_.PeerMouseUp(mbLeft, shift, x, y);
        break;
      case WM_RBUTTONUP:
        events_.PeerMouseUp(mbRight, shift, x, y);
        break;
      case WM_MBUTTONUP:
        events_.PeerMouseUp(mbMiddle, shift, x, y);
        break;
      // The second press of a double click is reported here alone, without a PeerMouseDown, while
      // its button-up comes as usual.
      case WM_LBUTTONDBLCLK:
        events_.PeerDoubleClick(mbLeft, shift | ssDouble, x, y);
        break;
      case WM_RBUTTONDBLCLK:
        events_.PeerDoubleClick(mbRight, shift | ssDouble, x, y);
        break;
      case WM_MBUTTONDBLCLK:
        events_.PeerDoubleClick(mbMiddle, shift | ssDouble, x, y);
        break;
      default:
        break;
    }
  }

  TPeerEvents& events_;
  // Shared with the local copies taken before an event is raised. The peer may be deleted inside
  // the event, and the copy outlives it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  HWND hwnd_ = nullptr;
  // The same as hwnd_ in a peer that paints itself, another window in a wrapped one. Comparing the
  // two is how this class tells the kinds apart.
  HWND inner_ = nullptr;
  // Neither link owns anything. parent_ and the parent's children_ mirror each other, and
  // SetParent and the destructor change both together.
  PeerBase* parent_ = nullptr;
  std::vector<PeerBase*> children_;
  TRect bounds_;
  bool visible_ = false, enabled_ = true, tabStop_ = false;
  TColor color_ = clBtnFace;
  TFont font_;
  std::string text_;
  TCursorKind cursor_ = TCursorKind::Default;
  TDibPicture picture_;
  bool pressCapture_ = false;  // the mouse taken by a press, not by SetCapture
};

// The parking window: a hidden popup of our class that handles nothing itself.
HWND ParkingWindow() {
  static HWND parking = nullptr;
  // Made on first use, and made again if the window has been destroyed in the meantime.
  if (!parking || !::IsWindow(parking)) parking = CreateParkingWindow();
  return parking;
}

// ---- containers, painted controls, labels

class ContainerPeer final : public PeerBase {
 public:
  ContainerPeer(TPeerEvents& events, TContainerStyle style) : PeerBase(events), style_(style) { MakeOwn(); }
  // Decides whether the container's colour or its parent's picture forms the background in
  // PeerBase::Paint.
  bool Opaque() const override { return style_ == TContainerStyle::Filled; }
  // Given for see-through containers too: their picture already holds the parent's background, so
  // a child need not look further up.
  const TDibPicture* Picture() const override { return &picture_; }
  void Paint() override {
    // The container's picture must be ready first, because the see-through children copy from it
    // when they repaint.
    PeerBase::Paint();
    RepaintSeeThroughChildren();
  }

 private:
  TContainerStyle style_;
};

class PaintedPeer final : public PeerBase {
 public:
  explicit PaintedPeer(TPeerEvents& events) : PeerBase(events) { MakeOwn(); }
  const TDibPicture* Picture() const override { return &picture_; }
  void Paint() override {
    // PeerPaint runs the control's own drawing code, which may delete the peer; children_ must not
    // be read after that.
    const auto alive = alive_;
    PaintWindow(hwnd_, picture_, color_, [&](const TPixelView& view) { events_.PeerPaint(view); });
    if (*alive) RepaintSeeThroughChildren();
  }
};

class LabelPeer final : public PeerBase, public TLabelPeer {
 public:
  explicit LabelPeer(TPeerEvents& events) : PeerBase(events) { MakeOwn(); }
  void SetTransparent(bool transparent) override {
    // Opaque follows this flag, so a container also learns from it whether the label has to
    // repaint after its own picture changed.
    transparent_ = transparent;
    Invalidate();
  }
  TPoint TextExtent(const std::string& text) const override {
    // Uses a DC of its own, because the text may be measured before the label has painted and
    // prepared its picture.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, FontHandle(font_));
    RECT r{0, 0, 0, 0};
    // An empty text is measured as one space, which gives the height of a line; the width is then
    // answered as 0. So an empty label keeps its height.
    const std::wstring w = Wide(text.empty() ? std::string(" ") : text);
    ::DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r, DT_CALCRECT | DT_LEFT | DT_NOCLIP);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return {text.empty() ? 0 : static_cast<int>(r.right), static_cast<int>(r.bottom)};
  }
  bool Opaque() const override { return !transparent_; }

 private:
  void Paint() override {
    PaintWindow(hwnd_, picture_, color_, [&](const TPixelView& view) {
      HDC pdc = picture_.Dc();
      RECT r{0, 0, view.Width, view.Height};
      // The parent's background goes in before the text. An opaque label keeps the colour that the
      // picture was prepared with.
      if (transparent_) ParentBackground(pdc, r.right, r.bottom);
      // The picture's DC is kept between paints, so the font is selected out again once the text
      // is drawn.
      HGDIOBJ old = ::SelectObject(pdc, FontHandle(font_));
      ::SetBkMode(pdc, TRANSPARENT);
      const std::wstring w = Wide(text_);
      if (enabled_) {
        ::SetTextColor(pdc, Ref(font_.Color));
        ::DrawTextW(pdc, w.c_str(), static_cast<int>(w.size()), &r, DT_LEFT | DT_NOCLIP);
      } else {  // the platform's disabled text: highlight one pixel down-right, shadow on top
        RECT shifted{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        ::SetTextColor(pdc, Ref(clBtnHighlight));
        ::DrawTextW(pdc, w.c_str(), static_cast<int>(w.size()), &shifted, DT_LEFT | DT_NOCLIP);
        ::SetTextColor(pdc, Ref(clBtnShadow));
        ::DrawTextW(pdc, w.c_str(), static_cast<int>(w.size()), &r, DT_LEFT | DT_NOCLIP);
      }
      ::SelectObject(pdc, old);
    });
  }
  bool transparent_ = false;
};

// ---- EDIT: the single-line edit and the memo

class EditPeer final : public PeerBase, public TEditPeer {
 public:
  explicit EditPeer(TPeerEvents& events) : PeerBase(events) {
    // Set before the control is made: ControlColours hands this colour to the field whenever it
    // paints.
    color_ = clWindow;
    MakeWrapped([](HWND parent) { return CreateEdit(parent, TEditKind::SingleLine, kInnerId); });
  }
  // The text the field holds already (the user's, reported back) keeps its caret.
  void SetText(const std::string& text) override {
    text_ = text;
    if (Text() == text) return;
    // SetWindowTextW sends EN_CHANGE before it returns. The flag keeps that from being reported as
    // the user's typing.
    quiet_ = true;
    ::SetWindowTextW(inner_, Wide(text).c_str());
    quiet_ = false;
  }
  // Read from the field and not from text_, which does not follow what the user types.
  std::string Text() const override { return WindowText(inner_); }
  void SetReadOnly(bool readOnly) override { win32::SetReadOnly(inner_, readOnly); }

 private:
  void Command(WORD code) override {
    if (code == EN_CHANGE && !quiet_) events_.PeerTextChanged(Text());
  }
  bool quiet_ = false;
};

class MemoPeer final : public PeerBase, public TMemoPeer {
 public:
  explicit MemoPeer(TPeerEvents& events) : PeerBase(events) {
    color_ = clWindow;
    Make();
  }
  void SetText(const std::string&) override {}  // a memo's text is its lines
  void SetReadOnly(bool readOnly) override {
    readOnly_ = readOnly;
    win32::SetReadOnly(inner_, readOnly);
  }
  void SetScrollBars(bool horizontal, bool vertical) override {
    // Making the control anew is costly and disturbs the user, so it is done for a real change
    // only.
    if (horizontal == horizontal_ && vertical == vertical_) return;
    horizontal_ = horizontal;
    vertical_ = vertical;
    Remake();
  }
  void SetWordWrap(bool wrap) override {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    Remake();
  }
  int LineCount() const override { return EditLineCount(inner_); }
  std::string Line(int index) const override { return EditLine(inner_, index); }
  void Append(const std::string& text) override {
    // Text added by the program raises EN_CHANGE just as typing does; the flag keeps it from the
    // toolkit.
    quiet_ = true;
    AppendEditText(inner_, text);
    quiet_ = false;
  }
  void Clear() override {
    quiet_ = true;
    ::SetWindowTextW(inner_, L"");
    quiet_ = false;
  }
  // The control counts "\r\n" as two; the toolkit a line break as one.
  int SelStart() const override {
    const int raw = EditSelStart(inner_);
    const int line = static_cast<int>(::SendMessageW(inner_, EM_LINEFROMCHAR, static_cast<WPARAM>(raw), 0));
    return raw - line;
  }
  void SetSelStart(int position) override {
    position = std::max(0, position);
    // Position p (line breaks as one) lies on line n at raw p + n: find n line by line.
    const int lines = EditLineCount(inner_);
    int raw = position;
    for (int n = 0; n < lines; ++n) {
      const int start = static_cast<int>(::SendMessageW(inner_, EM_LINEINDEX, static_cast<WPARAM>(n), 0));
      const int length = static_cast<int>(::SendMessageW(inner_, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
      const int startInText = start - n;
      if (position <= startInText + length || n == lines - 1) {
        raw = start + std::min(position - startInText, length);
        break;
      }
    }
    SetEditSelStart(inner_, raw);
  }

 private:
  void Make() {
    MakeWrapped(
        [this](HWND parent) { return CreateEdit(parent, TEditKind::Memo, kInnerId, horizontal_, vertical_, wrap_); });
    ::DragAcceptFiles(inner_, TRUE);
  }
  // The scroll bars and the wrapping are styles the control takes only when it is made.
  void Remake() {
    // The text is read while the old control still exists. The buffer has room for the terminator,
    // and the count returned cuts it off again.
    const std::wstring text = [&] {
      std::wstring t(static_cast<std::size_t>(::GetWindowTextLengthW(inner_)) + 1, L'\0');
      t.resize(static_cast<std::size_t>(::GetWindowTextW(inner_, t.data(), static_cast<int>(t.size()))));
      return t;
    }();
    HWND old = inner_;
    // Asked before the old control is destroyed, since the focus goes with it; the last step gives
    // it to the new one.
    const bool focused = ::GetFocus() == old;
    // From here on inner_ is the new control, so messages of the old one no longer count as the
    // inner control's. A new control knows nothing of the old one's state: font, read-only flag,
    // enabled state, size and text are set again below.
    inner_ = CreateEdit(hwnd_, TEditKind::Memo, kInnerId, horizontal_, vertical_, wrap_);
    Subclass(inner_, this);
    ::DragAcceptFiles(inner_, TRUE);
    win32::SetFont(inner_, font_);
    win32::SetReadOnly(inner_, readOnly_);
    ::EnableWindow(inner_, enabled_);
    RECT r;
    ::GetClientRect(hwnd_, &r);
    ::MoveWindow(inner_, 0, 0, r.right, r.bottom, TRUE);
    // Putting the saved text back is no change of the user's, so EN_CHANGE is kept quiet.
    quiet_ = true;
    ::SetWindowTextW(inner_, text.c_str());
    quiet_ = false;
    ::DestroyWindow(old);
    if (focused) ::SetFocus(inner_);
  }
  void Command(WORD code) override {
    if (code == EN_CHANGE && !quiet_) events_.PeerTextChanged(WithoutCr());
  }
  std::string WithoutCr() const { return EditText(inner_); }
  bool InnerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_KEYDOWN:
      case WM_CHAR:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_PASTE:
      case WM_IME_COMPOSITION:
        // Tells the toolkit that the user is at work before the control acts on it. The message
        // then goes on to PeerBase, where a key down may still be used by the toolkit.
        events_.PeerUserInput();
        break;
      case WM_DROPFILES: {
        // Files and folders dropped from the desktop go in at the caret, one a line.
        events_.PeerUserInput();
        auto drop = reinterpret_cast<HDROP>(wParam);
        std::wstring lines;
        // The index 0xFFFFFFFF asks for the number of names dropped instead of one name.
        const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
          // Without a buffer DragQueryFileW returns the length without the terminator, so one is
          // added for it and the second call trims the string.
          std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
          name.resize(::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
          lines += name + L"\r\n";
        }
        ::DragFinish(drop);
        // EM_REPLACESEL would write into a read-only field as well, so the flag is tested here,
        // after DragFinish has freed the drop. In a writable memo the change is not quiet, so it
        // is reported like typing.
        if (readOnly_) return true;
        ::SendMessageW(inner_, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(lines.c_str()));
        result = 0;
        return true;
      }
      case WM_GETDLGCODE: {
        // Tab moves the focus on, as in a dialog; Return starts a new line.
        LRESULT code = DefaultAnswer(inner_, message, wParam, lParam);
        // lParam is null when the question is a general one and not about a certain key; then the
        // control's own answer stands.
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB)
          code &= ~LRESULT(DLGC_WANTTAB | DLGC_WANTALLKEYS);
        result = code;
        return true;
      }
      default:
        break;
    }
    return PeerBase::InnerMessage(message, wParam, lParam, result);
  }
  LRESULT ControlColours(HDC dc, UINT) override { return FieldColours(dc, color_, font_.Color); }

  bool horizontal_ = false, vertical_ = false, wrap_ = true, readOnly_ = false, quiet_ = false;
};

// ---- BUTTON

class ButtonPeer final : public PeerBase {
 public:
  explicit ButtonPeer(TPeerEvents& events) : PeerBase(events) {
    MakeWrapped([](HWND parent) { return CreateButton(parent, TButtonKind::Push, kInnerId, ""); });
  }
  void SetText(const std::string& text) override {
    text_ = text;
    // The button draws its own caption, so the text goes to the control and not to a picture.
    win32::SetWindowText(inner_, text);
  }

 private:
  void Command(WORD code) override {
    if (code == BN_CLICKED) events_.PeerClicked();
  }
};

class CheckBoxPeer final : public PeerBase, public TCheckBoxPeer {
 public:
  explicit CheckBoxPeer(TPeerEvents& events) : PeerBase(events) {
    MakeWrapped([](HWND parent) { return CreateButton(parent, TButtonKind::CheckBox, kInnerId, ""); });
  }
  void SetText(const std::string& text) override {
    text_ = text;
    win32::SetWindowText(inner_, text);
  }
  bool Checked() const override { return win32::Checked(inner_); }
  void SetChecked(bool checked) override {
    // Setting the state it already has raises no event, so a handler that sets the box again does
    // not run in circles.
    if (checked == Checked()) return;
    win32::SetChecked(inner_, checked);
    // The system sends BN_CLICKED for the user's click and not for a state set by the program. The
    // event is raised here, so that both ways look the same to the control.
    events_.PeerClicked();
  }

 private:
  void Command(WORD code) override {
    if (code == BN_CLICKED) events_.PeerClicked();
  }
  LRESULT ControlColours(HDC dc, UINT) override {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Ref(font_.Color));
    // The box paints its background with this brush, and the transparent mode set above lets the
    // brush show behind the caption.
    return reinterpret_cast<LRESULT>(SolidBrush(color_));
  }
};

// ---- comctl32

class StatusBarPeer final : public PeerBase, public TStatusBarPeer {
 public:
  explicit StatusBarPeer(TPeerEvents& events) : PeerBase(events) {
    MakeWrapped([](HWND parent) { return CreateStatusBar(parent, kInnerId); });
  }
  void SetColor(TColor color) override {
    // Stores the colour as the other peers do; the status bar paints its own background and has to
    // be told it by a message.
    PeerBase::SetColor(color);
    ::SendMessageW(inner_, SB_SETBKCOLOR, 0, static_cast<LPARAM>(Ref(color)));
  }
  std::string SimpleText() const override { return StatusText(inner_); }
  void SetSimpleText(const std::string& text) override { SetStatusText(inner_, text); }
};

class ComboBoxPeer final : public PeerBase, public TComboBoxPeer {
 public:
  explicit ComboBoxPeer(TPeerEvents& events) : PeerBase(events) {
    color_ = clWindow;
    MakeWrapped([](HWND parent) {
      return ::CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                               0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInnerId)), Instance(),
                               nullptr);
    });
  }
  void SetItems(const std::vector<std::string>& items) override {
    ::SendMessageW(inner_, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
      // The list keeps a copy of the string, so this one may go at the end of the turn.
      const std::wstring w = Wide(item);
      ::SendMessageW(inner_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w.c_str()));
    }
    // New items show the first of them, as the Qt backend's combo box does.
    index_ = items.empty() ? -1 : 0;
    ::SendMessageW(inner_, CB_SETCURSEL, static_cast<WPARAM>(index_), 0);
  }
  int ItemIndex() const override { return static_cast<int>(::SendMessageW(inner_, CB_GETCURSEL, 0, 0)); }
  void SetItemIndex(int index) override {
    ::SendMessageW(inner_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the change is looked for here.
    Changed();
  }

 private:
  // The list drops below the field: the window is taller than the field it shows.
  void ApplyBounds() override {
    // The wrapper is sized first: its WM_SIZE makes the combo box as high as the field, and the
    // second call then adds 200 for the list. A field 24 high ends with a combo box of 224.
    const int top = parent_ ? parent_->ClientTop() : 0;
    ::SetWindowPos(hwnd_, nullptr, bounds_.Left, bounds_.Top - top, std::max(0, bounds_.Width()),
                   std::max(0, bounds_.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(inner_, nullptr, 0, 0, std::max(0, bounds_.Width()), std::max(0, bounds_.Height()) + 200,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  bool OwnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_SIZE) return true;  // the inner control keeps its dropped height
    return PeerBase::OwnMessage(window, message, wParam, lParam, result);
  }
  void Command(WORD code) override {
    if (code == CBN_SELCHANGE) Changed();
  }
  void Changed() {
    // Compares with the index last known, so the user's choice and the program's each give one
    // event, and choosing the same item gives none. After SetItems index 0 counts as known
    // already.
    const int now = ItemIndex();
    if (now == index_) return;
    index_ = now;
    events_.PeerValueChanged();
  }
  int index_ = -1;
};

// A spin edit: an EDIT with an up-down control as its buddy, both in the peer's window.
class SpinEditPeer final : public PeerBase, public TRangePeer {
 public:
  explicit SpinEditPeer(TPeerEvents& events) : PeerBase(events) {
    color_ = clWindow;
    MakeWrapped([](HWND parent) { return CreateEdit(parent, TEditKind::SingleLine, kInnerId); });
    updown_ = ::CreateWindowExW(
        0, UPDOWN_CLASSW, L"", WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_SETBUDDYINT, 0, 0, 0, 0,
        hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInnerId + 1)), Instance(), nullptr);
    ::SendMessageW(updown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(inner_), 0);
    // Gives the up-down its range and makes the empty field show 0. No event goes out, as the
    // value is 0 before and after.
    SetRange(min_, max_);
  }
  void SetRange(int min, int max) override {
    min_ = min;
    max_ = max;
    ::SendMessageW(updown_, UDM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
    // A value outside the new range moves to its nearest end and is reported: 50 becomes 20 in a
    // range of 0 to 20. If max is below min, min stands for both ends.
    SetValue(std::clamp(value_, min_, std::max(min_, max_)));
  }
  int Min() const override { return min_; }
  int Max() const override { return max_; }
  int Value() const override { return value_; }
  void SetValue(int value) override {
    value = std::clamp(value, min_, std::max(min_, max_));
    // A field that shows the value already (the user's typing) keeps its caret.
    if (WindowText(inner_) != std::to_string(value)) {
      // Both calls change the field and raise EN_CHANGE, which would lead into Read while the
      // value is only half set.
      quiet_ = true;
      ::SendMessageW(updown_, UDM_SETPOS32, 0, static_cast<LPARAM>(value));
      ::SetWindowTextW(inner_, std::to_wstring(value).c_str());
      quiet_ = false;
    }
    // The field is put right even when the value is the same, for instance after a text that is no
    // number; the event is for a new value only.
    if (value == value_) return;
    value_ = value;
    events_.PeerValueChanged();
  }

 private:
  bool OwnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_SIZE) {
      // The arrows take 17 pixels at the right, or the whole width if there is less. Width 60
      // gives a field of 43 with the arrows at x = 43; width 10 leaves the field none.
      const int w = LOWORD(lParam), h = HIWORD(lParam), arrows = std::min(w, 17);
      ::MoveWindow(inner_, 0, 0, w - arrows, h, TRUE);
      ::MoveWindow(updown_, w - arrows, 0, arrows, h, TRUE);
      return true;
    }
    if (message == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == updown_) {
      Read();
      result = 0;
      return true;
    }
    return PeerBase::OwnMessage(window, message, wParam, lParam, result);
  }
  void Command(WORD code) override {
    // Typing is read at once, through the up-down, which reads its buddy's text.
    if (code == EN_CHANGE && !quiet_) Read();
  }
  void Scrolled() override { Read(); }
  void Read() {
    BOOL failed = FALSE;
    const int now = static_cast<int>(::SendMessageW(updown_, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    // A text that the up-down cannot take as a position leaves the last good value in force.
    if (failed || now == value_) return;
    value_ = now;
    events_.PeerValueChanged();
  }
  HWND updown_ = nullptr;
  int min_ = 0, max_ = 100, value_ = 0;
  bool quiet_ = false;
};

class TrackBarPeer final : public PeerBase, public TRangePeer {
 public:
  explicit TrackBarPeer(TPeerEvents& events) : PeerBase(events) {
    MakeWrapped([](HWND parent) {
      // Window classes of comctl32 have to be registered before CreateWindowExW can find them.
      InitCommonControls();
      return ::CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS,
                               0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInnerId)), Instance(),
                               nullptr);
    });
    SetRange(0, 10);
  }
  void SetRange(int min, int max) override {
    ::SendMessageW(inner_, TBM_SETRANGEMIN, FALSE, min);
    ::SendMessageW(inner_, TBM_SETRANGEMAX, TRUE, max);
    // The control pulls its position into the new range by itself, so the value may have changed
    // without a SetValue.
    Changed();
  }
  int Min() const override { return static_cast<int>(::SendMessageW(inner_, TBM_GETRANGEMIN, 0, 0)); }
  int Max() const override { return static_cast<int>(::SendMessageW(inner_, TBM_GETRANGEMAX, 0, 0)); }
  int Value() const override { return static_cast<int>(::SendMessageW(inner_, TBM_GETPOS, 0, 0)); }
  void SetValue(int value) override {
    ::SendMessageW(inner_, TBM_SETPOS, TRUE, value);
    Changed();
  }

 private:
  // The track bar tells its parent of a move by WM_HSCROLL, which HandleMessage turns into this
  // call.
  void Scrolled() override { Changed(); }
  void Changed() {
    const int now = Value();
    // A drag sends many scroll messages; the ones that leave the value as it was raise no event.
    if (now == value_) return;
    value_ = now;
    events_.PeerValueChanged();
  }
  int value_ = 0;
};

class PageControlPeer final : public PeerBase, public TPageControlPeer {
 public:
  explicit PageControlPeer(TPeerEvents& events) : PeerBase(events) {
    MakeWrapped([](HWND parent) {
      InitCommonControls();
      return ::CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInnerId)), Instance(), nullptr);
    });
  }
  void AddPage(TControlPeer* page, const std::string& caption) override {
    // The page must be one of these peers, since its window is laid out and shown directly;
    // another one is not added.
    auto* p = dynamic_cast<PeerBase*>(page);
    if (!p) return;
    const std::wstring text = Wide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The structure wants a writable pointer, but inserting a tab only reads the text and copies
    // it.
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(inner_, TCM_INSERTITEMW, pages_.size(), reinterpret_cast<LPARAM>(&item));
    // The tab went in at pages_.size(), so a tab and its page have the same index. ShowActive
    // depends on that.
    pages_.push_back(p);
    p->SetParent(this);
    Layout();
    // The first page is selected expressly, which takes active_ from -1 to 0 and raises the event.
    // Later pages are added without changing the choice.
    if (pages_.size() == 1) SetActivePage(0);
    ShowActive();
  }
  void RemovePage(int index) override {
    if (index < 0 || index >= static_cast<int>(pages_.size())) return;
    ::SendMessageW(inner_, TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
    pages_.erase(pages_.begin() + index);
    ShowActive();
  }
  void SetPageCaption(int index, const std::string& caption) override {
    const std::wstring text = Wide(caption);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(inner_, TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  int ActivePage() const override { return static_cast<int>(::SendMessageW(inner_, TCM_GETCURSEL, 0, 0)); }
  void SetActivePage(int index) override {
    ::SendMessageW(inner_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    Changed();
  }

 private:
  // The pages lie over the tab control's display area, above it among the siblings.
  void Layout() {
    // Starts from the wrapper's client area, which the tab control fills, and TCM_ADJUSTRECT cuts
    // it down to the part below the tabs.
    RECT r;
    ::GetClientRect(hwnd_, &r);
    ::SendMessageW(inner_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    for (PeerBase* page : pages_) {
      const TRect bounds{r.left, r.top, r.right, r.bottom};
      page->SetBounds(bounds);
      ::SetWindowPos(page->Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      // The pages are sized by the peer and not by the toolkit, so the toolkit has to hear of the
      // new bounds to lay out what is on them.
      page->Events().PeerBoundsChanged(bounds);
    }
  }
  void ShowActive() {
    // Shows one page and hides the others. With no tab selected the index is -1, which matches no
    // page.
    const int active = ActivePage();
    for (std::size_t i = 0; i < pages_.size(); ++i)
      ::ShowWindow(pages_[i]->Window(), static_cast<int>(i) == active ? SW_SHOWNA : SW_HIDE);
  }
  bool OwnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_SIZE) {
      ::MoveWindow(inner_, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      Layout();
      return true;
    }
    return PeerBase::OwnMessage(window, message, wParam, lParam, result);
  }
  LRESULT Notify(const NMHDR& header) override {
    // Comes when the user has chosen another tab; by then the control already answers with the new
    // index.
    if (header.code == TCN_SELCHANGE) Changed();
    return 0;
  }
  void Changed() {
    // The windows are brought in line before the comparison, so they are right when the event is
    // raised and also when the index is the same as before.
    ShowActive();
    const int now = ActivePage();
    if (now == active_) return;
    active_ = now;
    events_.PeerValueChanged();
  }
  // Borrowed pointers in the order of the tabs; a page leaves the list through RemovePage.
  std::vector<PeerBase*> pages_;
  // The index last reported, -1 before the first page comes.
  int active_ = -1;
};

class CalendarPeer final : public PeerBase, public TCalendarPeer {
 public:
  explicit CalendarPeer(TPeerEvents& events) : PeerBase(events) {
    MakeWrapped([](HWND parent) {
      InitCommonControls();
      return ::CreateWindowExW(0, MONTHCAL_CLASSW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInnerId)), Instance(), nullptr);
    });
  }
  void Date(int& year, int& month, int& day) const override {
    SYSTEMTIME t{};
    ::SendMessageW(inner_, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&t));
    year = t.wYear;
    month = t.wMonth;
    day = t.wDay;
  }
  void SetDate(int year, int month, int day) override {
    SYSTEMTIME t{};
    // The calendar takes the date and leaves the time aside, so the other fields can stay 0.
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    ::SendMessageW(inner_, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&t));
  }
};

// Text cells in rows and columns, painted in our own window: a grey fixed first row and
// column, lines between the cells.
class GridPeer final : public PeerBase, public TGridPeer {
 public:
  explicit GridPeer(TPeerEvents& events) : PeerBase(events) {
    color_ = clWindow;
    MakeOwn();
  }
  void SetColCount(int count) override {
    cols_ = std::max(0, count);
    // New columns start 64 wide and the ones that stay keep their width. The texts in cells_ are
    // not touched, so a column taken away and added again shows its old texts.
    widths_.resize(static_cast<std::size_t>(cols_), 64);
    Invalidate();
  }
  void SetRowCount(int count) override {
    rows_ = std::max(0, count);
    Invalidate();
  }
  int RowCount() const override { return rows_; }
  void SetColWidth(int index, int width) override {
    if (index >= 0 && index < cols_) widths_[static_cast<std::size_t>(index)] = width;
    Invalidate();
  }
  std::string Cell(int col, int row) const override {
    // The key is column, then row. A cell that was never set reads as an empty text.
    auto it = cells_.find({col, row});
    return it == cells_.end() ? std::string() : it->second;
  }
  void SetCell(int col, int row, const std::string& text) override {
    cells_[{col, row}] = text;
    Invalidate();
  }

 private:
  void Paint() override {
    PaintWindow(hwnd_, picture_, color_, [&](const TPixelView&) {
      HDC pdc = picture_.Dc();
      HGDIOBJ old = ::SelectObject(pdc, FontHandle(font_));
      ::SetBkMode(pdc, TRANSPARENT);
      ::SetTextColor(pdc, Ref(font_.Color));
      constexpr int rowHeight = 24;
      int x = 0;
      for (int c = 0; c < cols_; ++c) {
        const int w = widths_[static_cast<std::size_t>(c)];
        for (int r = 0; r < rows_; ++r) {
          // Leaves the last pixel of the width and of the row for the lines. Column 1 beside a
          // first column of 64, row 1: the cell is {64, 24, 127, 47}, with the lines at x = 127
          // and y = 47.
          RECT cell{x, r * rowHeight, x + w - 1, (r + 1) * rowHeight - 1};
          if (r == 0 || c == 0) ::FillRect(pdc, &cell, SolidBrush(clBtnFace));
          const std::wstring text = Wide(Cell(c, r));
          RECT inner{cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom};
          ::DrawTextW(pdc, text.c_str(), static_cast<int>(text.size()), &inner, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
          RECT right{cell.right, cell.top, cell.right + 1, cell.bottom + 1},
              bottom{cell.left, cell.bottom, cell.right, cell.bottom + 1};
          ::FillRect(pdc, &right, SolidBrush(clSilver));
          ::FillRect(pdc, &bottom, SolidBrush(clSilver));
        }
        // Widths differ between columns, so x is carried along, while a row's y follows from its
        // number.
        x += w;
      }
      ::SelectObject(pdc, old);
    });
  }
  int cols_ = 0, rows_ = 0;
  std::vector<int> widths_;
  std::map<std::pair<int, int>, std::string> cells_;
};

// ---- forms

class FormPeer final : public PeerBase, public TFormPeer {
 public:
  explicit FormPeer(TPeerEvents& events) : PeerBase(events) {
    // Top-level from the start, so the form has no use for the parking window or MakeOwn, and sets
    // inner_ and the property itself.
    hwnd_ = CreateFormWindow(this, "", CW_USEDEFAULT, CW_USEDEFAULT, 400, 300);
    inner_ = hwnd_;
    ::SetPropW(hwnd_, kPeerProperty, this);
    forms().push_back(this);
  }
  ~FormPeer() override {
    // Out of the list first, so that OfWindow cannot find a form that is being taken apart.
    std::erase(forms(), this);
    if (accelerators_) ::DestroyAcceleratorTable(accelerators_);
    if (hwnd_) {
      // The menu is taken off the window before it is destroyed. The base destructor then destroys
      // a window that has no menu left to destroy a second time.
      HMENU menu = ::GetMenu(hwnd_);
      ::SetMenu(hwnd_, nullptr);
      if (menu) ::DestroyMenu(menu);
    }
  }
  static std::vector<FormPeer*>& forms() {
    static std::vector<FormPeer*> all;
    return all;
  }
  static FormPeer* OfWindow(HWND window) {
    // Goes up to the top-level window, so a key message for a control deep inside leads to its
    // form. Windows that belong to no form give null.
    HWND root = ::GetAncestor(window, GA_ROOT);
    for (FormPeer* f : forms())
      if (f->hwnd_ == root) return f;
    return nullptr;
  }
  HACCEL Accelerators() const { return accelerators_; }

  // A form stays a top-level window; parent_ remains null, and the base class's move under another
  // window is not wanted.
  void SetParent(TControlPeer*) override {}
  bool Showing() const override { return ::IsWindowVisible(hwnd_) != FALSE; }
  void SetVisible(bool visible) override {
    visible_ = visible;
    if (visible)
      Show();
    else
      ::ShowWindow(hwnd_, SW_HIDE);
  }
  void SetText(const std::string& text) override {
    text_ = text;
    win32::SetWindowText(hwnd_, text);
  }
  void SetColor(TColor color) override {
    color_ = color;
    ::InvalidateRect(hwnd_, nullptr, TRUE);
  }
  void SetFont(const TFont& font) override { font_ = font; }
  TRect Bounds() const override {
    RECT client;
    ::GetClientRect(hwnd_, &client);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd_, &origin);
    // Asks the window itself, since the user may have moved it. A client area of 400 x 300 at
    // screen (108, 151) under a bar of 20 gives {108, 131, 508, 451}: the bar counts as part of
    // the height.
    const int menu = MenuBarHeight();
    return {origin.x, origin.y - menu, origin.x + client.right, origin.y + client.bottom};
  }
  void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override {
    minWidth_ = minWidth;
    minHeight_ = minHeight;
    maxWidth_ = maxWidth;
    maxHeight_ = maxHeight;
    ApplyBounds();
  }
  void SetMenu(TMenuItem* root) override {
    root_ = root;
    MenuChanged();
  }
  void MenuChanged() override {
    // Cleared before the entries are built, because EntriesOf derives the menu ids from the size
    // of this list.
    items_.clear();
    HMENU old = ::GetMenu(hwnd_);
    if (accelerators_) ::DestroyAcceleratorTable(accelerators_);
    accelerators_ = nullptr;
    if (root_) {
      // One list of entries feeds the menu and the accelerators, so both send the same ids.
      const std::vector<TMenuEntry> entries = EntriesOf(root_);
      ::SetMenu(hwnd_, BuildMenu(entries, true));
      accelerators_ = BuildAccelerators(entries);
    } else {
      ::SetMenu(hwnd_, nullptr);
    }
    // Destroyed after SetMenu has put the new menu, or none, in its place, so the window does not
    // hold a dead handle.
    if (old) ::DestroyMenu(old);
    ::DrawMenuBar(hwnd_);
    // The bounds include the menu bar, so they are applied again once a bar has come or gone.
    ApplyBounds();
    // ClientTop may have changed. The children keep their toolkit bounds, but the windows' y has
    // to be worked out anew from them.
    for (PeerBase* child : children_) child->SetBounds(child->Bounds());
  }
  int MenuBarHeight() const override {
    if (!::GetMenu(hwnd_)) return 0;
    RECT window;
    ::GetWindowRect(hwnd_, &window);
    POINT origin{0, 0};
    ::ClientToScreen(hwnd_, &origin);
    // What lies between the window's top and its client area, less the frame and caption: 51 - 31
    // = 20. A bar that wraps into two rows is counted in full.
    return std::max(0, static_cast<int>(origin.y - window.top) - FrameTop());
  }
  void Show() override {
    visible_ = true;
    ::ShowWindow(hwnd_, SW_SHOW);
    ::SetForegroundWindow(hwnd_);
    ::UpdateWindow(hwnd_);
  }
  // Posted, so it returns before the form closes. The close then takes the same way as the close
  // box, with the question to the toolkit.
  void RequestClose() override { ::PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
  bool Active() const override { return ::GetActiveWindow() == hwnd_; }
  int ClientTop() const override { return MenuBarHeight(); }

 private:
  bool IsTopLevel() const override { return true; }
  DWORD Style() const { return static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE)); }
  DWORD ExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)); }
  RECT Frame() const {
    // An empty client area grown by the frame leaves the frame alone, for instance {-8, -31, 8,
    // 8}. The menu is left out (FALSE), as the toolkit's bounds include it.
    RECT r{0, 0, 0, 0};
    ::AdjustWindowRectEx(&r, Style(), FALSE, ExStyle());
    return r;  // left and top negative: the frame's sizes
  }
  int FrameTop() const { return -Frame().top; }
  // The bounds (client area and menu bar) as the window's place and size.
  void ApplyBounds() override {
    const RECT f = Frame();
    // SetWindowPos sends WM_WINDOWPOSCHANGED before it returns. The flag keeps the toolkit's own
    // change from coming back as the user's. With the frame {-8, -31, 8, 8}, bounds of 400 x 300
    // at (100, 100) become a window of 416 x 339 at (92, 69).
    settingBounds_ = true;
    ::SetWindowPos(hwnd_, nullptr, bounds_.Left + f.left, bounds_.Top + f.top, bounds_.Width() + f.right - f.left,
                   bounds_.Height() + f.bottom - f.top, SWP_NOZORDER | SWP_NOACTIVATE);
    settingBounds_ = false;
  }

  std::vector<TMenuEntry> EntriesOf(TMenuItem* parent) {
    std::vector<TMenuEntry> entries;
    for (int i = 0; i < parent->Count(); ++i) {
      TMenuItem* item = parent->Items(i);
      TMenuEntry entry;
      entry.Caption = item->IsLine() ? std::string("-") : item->Caption();
      entry.ShortCut = item->ShortCut();
      entry.Enabled = item->Enabled();
      entry.Checked = item->Checked();
      // The id is taken and the item stored before its children are visited, so ids follow the
      // menu from top to bottom: File 1000, New 1001, Open 1002, then Edit 1003.
      entry.Id = kFirstMenuId + static_cast<UINT>(items_.size());
      items_.push_back(item);
      entry.Items = EntriesOf(item);
      entries.push_back(std::move(entry));
    }
    return entries;
  }

  bool OwnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (message) {
      case WM_ERASEBKGND: {
        // The form paints no picture: this fill is its whole background, which is also what
        // ParentBackground assumes when it fills with the form's colour.
        RECT r;
        ::GetClientRect(hwnd_, &r);
        ::FillRect(reinterpret_cast<HDC>(wParam), &r, SolidBrush(color_));
        result = 1;
        return true;
      }
      case WM_PAINT:
        // Left to DefWindowProc, which has the background erased by the case above and marks the
        // window as painted.
        return false;
      case WM_CLOSE: {
        // The question may lead the program to delete the form, so its members are touched only if
        // the flag still stands.
        const auto alive = alive_;
        const bool close = events_.PeerCloseQuery();
        if (*alive && close) {
          // Closing hides the form. Passing the message on would make DefWindowProc destroy the
          // window under a living peer.
          visible_ = false;
          ::ShowWindow(hwnd_, SW_HIDE);
        }
        result = 0;
        return true;
      }
      case WM_GETMINMAXINFO: {
        auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
        const RECT f = Frame();
        // The limits are for the toolkit's bounds, while Windows wants those of the outer window:
        // a least width of 300 with a frame of 16 becomes 316. A 0 is handed on as 0 and does not
        // grow by the frame.
        const int fw = f.right - f.left, fh = f.bottom - f.top;
        ApplySizeLimits(info, minWidth_ ? minWidth_ + fw : 0, minHeight_ ? minHeight_ + fh : 0,
                        maxWidth_ ? maxWidth_ + fw : 0, maxHeight_ ? maxHeight_ + fh : 0);
        result = 0;
        return true;
      }
      case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // Reports moves and sizes made from outside, as by the user's drag. Skipped are the form's
        // own ApplyBounds, changes of order or activation alone, and a minimised window, whose
        // place is not the form's real one.
        if (!settingBounds_ && !(pos->flags & SWP_NOSIZE && pos->flags & SWP_NOMOVE) && !::IsIconic(hwnd_)) {
          bounds_ = Bounds();
          events_.PeerBoundsChanged(bounds_);
        }
        return false;  // DefWindowProc sends WM_SIZE and WM_MOVE
      }
      case WM_COMMAND:
        // With lParam 0 the command comes from a menu (high word 0) or from an accelerator (1),
        // not from a control.
        if (lParam == 0 && HIWORD(wParam) <= 1 && LOWORD(wParam) >= kFirstMenuId) {
          const std::size_t index = LOWORD(wParam) - kFirstMenuId;
          // An id beyond the list matches no item and is dropped.
          if (index < items_.size()) {
            TMenuItem* item = items_[index];
            // An accelerator of a disabled item chooses nothing.
            if (item->Enabled()) events_.PeerMenuChosen(item);
          }
          result = 0;
          return true;
        }
        return false;
      case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
          // The focus goes back to the control that had it; the first time, to the first
          // tab stop (or, without one, to the window).
          if (!focus_ || !::IsWindow(focus_) || !::IsChild(hwnd_, focus_))
            focus_ = ::GetNextDlgTabItem(hwnd_, nullptr, FALSE);
          // Nothing inside can take the focus: DefWindowProc then gives it to the form's window.
          if (!focus_) return false;
          ::SetFocus(focus_);
        } else {
          // Remembers the focus on the way out, if it lies in this form, for the next activation.
          HWND f = ::GetFocus();
          if (f && ::IsChild(hwnd_, f)) focus_ = f;
        }
        // Handled here, because DefWindowProc would set the focus to the form itself and undo the
        // choice above.
        result = 0;
        return true;
      default:
        break;
    }
    return PeerBase::OwnMessage(window, message, wParam, lParam, result);
  }

  // Borrowed from the toolkit and kept so that MenuChanged can build the menu again.
  TMenuItem* root_ = nullptr;
  std::vector<TMenuItem*> items_;  // by menu id - kFirstMenuId
  HACCEL accelerators_ = nullptr;
  int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
  bool settingBounds_ = false;
  HWND focus_ = nullptr;
};

// ---- the drawing surface

class SurfacePeer final : public TSurfacePeer {
 public:
  // Without a window the surface is the whole desktop over all monitors, in screen coordinates.
  explicit SurfacePeer(PeerBase* window) : window_(window ? window->Window() : nullptr) {
    if (window_) {
      RECT r;
      ::GetClientRect(window_, &r);
      bounds_ = {0, window->ClientTop(), r.right, window->ClientTop() + r.bottom};
      // The way from toolkit y to the DC's y, the height of the menu bar. It stays 0 for the
      // screen.
      offset_ = window->ClientTop();
      // Over the children too: no clipping of them.
      dc_ = ::GetDCEx(window_, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    } else {
      // The virtual screen may start below 0: a monitor to the left of the main one puts its left
      // edge at -1920, for example.
      bounds_ = {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
                 ::GetSystemMetrics(SM_XVIRTUALSCREEN) + ::GetSystemMetrics(SM_CXVIRTUALSCREEN),
                 ::GetSystemMetrics(SM_YVIRTUALSCREEN) + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
      dc_ = ::GetDC(nullptr);
    }
    const int w = bounds_.Width(), h = bounds_.Height();
    // Two copies of what is on the screen now: original_ stays as it is, for OriginalPixel and for
    // the destructor, and shown_ takes the drawing.
    original_.Prepare(w, h, clBlack);
    ::BitBlt(original_.Dc(), 0, 0, w, h, dc_, bounds_.Left, bounds_.Top - offset_, SRCCOPY);
    const TPixelView view = shown_.Prepare(w, h, clBlack);
    ::BitBlt(shown_.Dc(), 0, 0, w, h, original_.Dc(), 0, 0, SRCCOPY);
    ::GdiFlush();
    // Taken over after GdiFlush, so that the copy is finished before the pixels are read or drawn
    // on directly.
    view_ = view;
    canvas_.SetTarget(view_);
  }
  ~SurfacePeer() override {
    // What was drawn goes: the picture taken at the start comes back.
    if (dc_) {
      ::BitBlt(dc_, bounds_.Left, bounds_.Top - offset_, bounds_.Width(), bounds_.Height(), original_.Dc(), 0, 0,
               SRCCOPY);
      ::ReleaseDC(window_, dc_);
    }
    // The children and the window may have changed under the drawing, so they paint afresh over
    // the old picture.
    if (window_) ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  }
  TRect Bounds() const override { return bounds_; }
  void DrawFocusRect(const TRect& r) override {
    // The pictures start at (0, 0), the surface at its bounds: on a screen that starts at x =
    // -1920, x = -1900 is column 20.
    const TRect local{r.Left - bounds_.Left, r.Top - bounds_.Top, r.Right - bounds_.Left, r.Bottom - bounds_.Top};
    canvas_.DrawFocusRect(local);
    ::BitBlt(dc_, bounds_.Left, bounds_.Top - offset_, bounds_.Width(), bounds_.Height(), shown_.Dc(), 0, 0, SRCCOPY);
    ::GdiFlush();
  }
  TColor Pixel(int x, int y) const override { return At(view_, x, y); }
  TColor OriginalPixel(int x, int y) const override {
    const TPixelView view = OriginalView();
    return At(view, x, y);
  }

 private:
  TColor At(const TPixelView& view, int x, int y) const {
    // Out of surface coordinates into the picture's. A point outside it answers clNone instead of
    // reading beyond the rows.
    x -= bounds_.Left;
    y -= bounds_.Top;
    if (view.Empty() || x < 0 || y < 0 || x >= view.Width || y >= view.Height) return clNone;
    return ColorOfPixel(view.Row(y)[x]);
  }
  TPixelView OriginalView() const {
    // The original's pixels through a second view of the same section.
    BITMAP info{};
    HBITMAP bitmap = static_cast<HBITMAP>(::GetCurrentObject(original_.Dc(), OBJ_BITMAP));
    if (!::GetObjectW(bitmap, sizeof info, &info) || !info.bmBits) return {};
    return {static_cast<TPixel*>(info.bmBits), bounds_.Width(), bounds_.Height(), info.bmWidth};
  }

  HWND window_ = nullptr;
  HDC dc_ = nullptr;
  TRect bounds_;
  int offset_ = 0;
  TDibPicture original_, shown_;
  TPixelView view_;
  TCanvas canvas_;
};

// The active form's accelerators, then its keyboard navigation.
bool FormMessages(MSG& msg) {
  // Keyboard messages alone matter to accelerators and navigation; the rest goes straight to the
  // normal dispatch.
  if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || !msg.hwnd) return false;
  FormPeer* form = FormPeer::OfWindow(msg.hwnd);
  if (!form) return false;
  // The accelerators come first, because IsDialogMessageW would use up keys that are also
  // shortcuts. The command is sent to the form as WM_COMMAND, so its OwnMessage has run before
  // this returns.
  if (form->Accelerators() && ::TranslateAcceleratorW(form->Window(), form->Accelerators(), &msg)) return true;
  // On true the dialog manager has already translated and dispatched the message itself, so it
  // must not be dispatched again.
  return ::IsDialogMessageW(form->Window(), &msg) != FALSE;
}

std::string& ApplicationName() {
  static std::string name;
  return name;
}

}  // namespace

namespace win32 {
HWND PeerWindow(const TControlPeer* peer) {
  const auto* p = dynamic_cast<const PeerBase*>(peer);
  return p ? p->Window() : nullptr;
}
// The window that takes the focus and the input: the system control in a wrapped peer, otherwise
// the same as PeerWindow.
HWND PeerControl(const TControlPeer* peer) {
  const auto* p = dynamic_cast<const PeerBase*>(peer);
  return p ? p->Inner() : nullptr;
}
}  // namespace win32

namespace backend {

// A new peer is hidden and without a parent until the toolkit places it. The caller owns it, and
// events must live longer than it does.
std::unique_ptr<TControlPeer> CreateContainerPeer(TPeerEvents& events, TContainerStyle style) {
  return std::make_unique<ContainerPeer>(events, style);
}
std::unique_ptr<TControlPeer> CreatePaintedPeer(TPeerEvents& events) { return std::make_unique<PaintedPeer>(events); }
std::unique_ptr<TLabelPeer> CreateLabelPeer(TPeerEvents& events) { return std::make_unique<LabelPeer>(events); }
std::unique_ptr<TEditPeer> CreateEditPeer(TPeerEvents& events) { return std::make_unique<EditPeer>(events); }
std::unique_ptr<TMemoPeer> CreateMemoPeer(TPeerEvents& events) { return std::make_unique<MemoPeer>(events); }
std::unique_ptr<TControlPeer> CreateButtonPeer(TPeerEvents& events) { return std::make_unique<ButtonPeer>(events); }
std::unique_ptr<TCheckBoxPeer> CreateCheckBoxPeer(TPeerEvents& events) {
  return std::make_unique<CheckBoxPeer>(events);
}
std::unique_ptr<TStatusBarPeer> CreateStatusBarPeer(TPeerEvents& events) {
  return std::make_unique<StatusBarPeer>(events);
}
std::unique_ptr<TComboBoxPeer> CreateComboBoxPeer(TPeerEvents& events) {
  return std::make_unique<ComboBoxPeer>(events);
}
std::unique_ptr<TRangePeer> CreateSpinEditPeer(TPeerEvents& events) { return std::make_unique<SpinEditPeer>(events); }
std::unique_ptr<TRangePeer> CreateTrackBarPeer(TPeerEvents& events) { return std::make_unique<TrackBarPeer>(events); }
std::unique_ptr<TPageControlPeer> CreatePageControlPeer(TPeerEvents& events) {
  return std::make_unique<PageControlPeer>(events);
}
std::unique_ptr<TCalendarPeer> CreateCalendarPeer(TPeerEvents& events) {
  return std::make_unique<CalendarPeer>(events);
}
std::unique_ptr<TGridPeer> CreateGridPeer(TPeerEvents& events) { return std::make_unique<GridPeer>(events); }
std::unique_ptr<TFormPeer> CreateFormPeer(TPeerEvents& events) { return std::make_unique<FormPeer>(events); }
std::unique_ptr<TSurfacePeer> CreateSurfacePeer(TControlPeer* window) {
  // A null window gives the surface of the whole screen.
  return std::make_unique<SurfacePeer>(dynamic_cast<PeerBase*>(window));
}

// Tab goes from stop to stop in the order given. The dialog manager follows the order of
// siblings, and goes into a container where the container stands among its own siblings:
// each stop, and each container on its way up to the form, goes right after the one
// placed before it among its siblings, the first time it comes.
void SetTabChain(const std::vector<TControlPeer*>& stops) {
  // For instance, with A and B in a panel and C beside the panel, the order given as A, B, C puts
  // the panel on top, A on top within it, B after A, and C after the panel.
  std::map<HWND, HWND> lastChild;  // parent -> the child placed last
  std::vector<HWND> placed;
  for (TControlPeer* stop : stops) {
    auto* peer = dynamic_cast<PeerBase*>(stop);
    if (!peer) continue;
    std::vector<HWND> path;  // the stop's window, then its containers up to the form
    // Stops at the form, the first window up the chain that is not a child.
    for (HWND w = peer->Window(); w && (::GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD); w = ::GetParent(w))
      path.push_back(w);
    // Outermost first, so a container has its place among its siblings before the stops in it are
    // ordered.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      HWND w = *it;
      // A container placed for an earlier stop stays where it is; moving it again would put it
      // behind stops that come later.
      if (std::find(placed.begin(), placed.end(), w) != placed.end()) continue;
      HWND parent = ::GetParent(w);
      auto last = lastChild.find(parent);
      ::SetWindowPos(w, last == lastChild.end() ? HWND_TOP : last->second, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      lastChild[parent] = w;
      placed.push_back(w);
    }
  }
}

void InitApplication(int&, char**) {
  InitCommonControls();
  // From now on the message loop shows FormMessages each message before dispatching it.
  win32::SetMessageFilter(FormMessages);
}

void DoneApplication() { win32::SetMessageFilter(nullptr); }

void SetApplicationName(const std::string& name) { ApplicationName() = name; }

std::string ApplicationExeName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // When the buffer is too small the function fills it and returns its size, so a result below
    // the size means the whole path. A path of 300 characters gives 260 at first, then fits into
    // 520. A failure returns 0 and ends as an empty text.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Utf8(path);
}

void HideHint() { Hints().Cancel(); }

std::vector<TRect> ScreenRects() {
  std::vector<TRect> rects;
  ::EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        // The call needs the size to know which structure it is to fill.
        info.cbSize = sizeof info;
        ::GetMonitorInfoW(monitor, &info);
        // The callback has to be a plain function and can capture nothing, so the list comes
        // through the data parameter.
        auto* out = reinterpret_cast<std::vector<TRect>*>(data);
        const TRect r{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom};
        // The main monitor goes to the front whenever it turns up, so it is the first in the
        // result; the others keep the system's order.
        if (info.dwFlags & MONITORINFOF_PRIMARY)
          out->insert(out->begin(), r);
        else
          out->push_back(r);
        // TRUE asks for the next monitor; FALSE would end the search.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&rects));
  return rects;
}

}  // namespace backend
}  // namespace tk
