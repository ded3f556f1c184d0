#pragma once
// The native peer of a control: the window system's object that shows it on screen, as
// the platform's TWinControl holds a window handle. The control keeps every property
// and all of its logic (geometry, alignment, colour and font inheritance, click rules,
// painting into a pixel buffer, menus as data); the peer only shows what it is told and
// reports what the user and the system do, through the control's TPeerEvents.
//
// Each backend (toolkit/qt, toolkit/win32) defines the factory functions at the end.
// Rules for every peer:
// - Everything runs on the main thread. A peer never calls back from inside one of its
//   own setters (SetText does not report PeerTextChanged, SetBounds no PeerBoundsChanged),
//   except where a setter below says so.
// - Coordinates are pixels in the parent's client area; for a top-level window (a form)
//   they are desktop coordinates of the area under the frame, menu bar included.
// - Text is UTF-8 everywhere; a backend converts at its calls (UTF-16 on Win32).
// - A peer made without a parent is not shown; SetParent(nullptr) takes it off screen.
//   A backend may make the window itself only when it first gets a parent.
// - Colours are TColor (system colours included; ColorToRGB resolves them).
#include <memory>
#include <string>
#include <vector>

#include "toolkit/GraphicsTypes.h"
#include "toolkit/Types.h"

class TMenuItem;

namespace tk {

enum class TCursorKind { Default, SizeWE, SizeNS };

// What a peer reports to its control. Each call may run the program's handlers; the
// control runs them through the error guard. Kind-specific reports have empty defaults.
class TPeerEvents {
 public:
  // Mouse in client coordinates. Shift holds the buttons down after the event (a
  // release: the buttons still down). A double click comes in place of the second press.
  virtual void PeerMouseDown(TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void PeerMouseMove(TShiftState shift, int x, int y) = 0;
  virtual void PeerMouseUp(TMouseButton button, TShiftState shift, int x, int y) = 0;
  virtual void PeerDoubleClick(TMouseButton button, TShiftState shift, int x, int y) = 0;
  // A key pressed while the peer has the focus, as the platform's virtual-key code
  // (Return 13, Escape 27, Tab 9, arrows 37-40); true: handled, the peer drops it.
  virtual bool PeerKeyDown(int key, TShiftState shift) {
    (void)key, (void)shift;
    return false;
  }
  virtual void PeerFocusChanged(bool focused) = 0;
  // The system moved or resized the peer (the user resizing a form, a layout of the
  // system's own): the new bounds in the coordinates of SetBounds.
  virtual void PeerBoundsChanged(const TRect& bounds) = 0;
  // A painted peer (CreatePaintedPeer) asks for its picture: the buffer has the peer's
  // client size, is erased in the control's colour, and goes to the screen in one copy
  // when this returns.
  virtual void PeerPaint(const TPixelView& picture) { (void)picture; }

  // An edit's or memo's text changed by the user (typing, paste, drop, undo).
  virtual void PeerTextChanged(const std::string& text) { (void)text; }
  // A memo: the user's key, click, drop or input-method text is about to reach it.
  virtual void PeerUserInput() {}
  // A button was pressed (click or space), or a check box's state changed (by the user
  // or by SetChecked).
  virtual void PeerClicked() {}
  // A combo box's, spin edit's, track bar's or page control's value changed (by the
  // user or by the program's setter).
  virtual void PeerValueChanged() {}
  // A form is asked to close (its close button, Alt+F4, TFormPeer::RequestClose): true
  // lets the peer hide the window, false keeps it open.
  virtual bool PeerCloseQuery() { return true; }
  // A form's menu item was chosen, or its shortcut pressed while it is enabled.
  virtual void PeerMenuChosen(TMenuItem* item) { (void)item; }

 protected:
  ~TPeerEvents() = default;
};

// What every control needs of its peer.
class TControlPeer {
 public:
  virtual ~TControlPeer() = default;

  // The parent's peer, which hosts this one (nullptr: none, off screen).
  virtual void SetParent(TControlPeer* parent) = 0;
  virtual void SetBounds(const TRect& bounds) = 0;
  // The bounds as the system has them now (a form: after the window manager's say).
  virtual TRect Bounds() const = 0;
  virtual void SetVisible(bool visible) = 0;
  // Shown on screen: visible, and every parent too.
  virtual bool Showing() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // The background, where the control does not paint itself.
  virtual void SetColor(TColor color) = 0;
  // The font of its text, with the text's colour (TFont::Color).
  virtual void SetFont(const TFont& font) = 0;
  // The caption: a form's title, a button's or check box's or label's text, an edit's
  // text (no PeerTextChanged). An ampersand marks an access key where the kind has them.
  virtual void SetText(const std::string& text) = 0;
  // The tip shown while the pointer rests on the control; empty: none.
  virtual void SetHint(const std::string& hint) = 0;
  // Shows the tip now with its top-left near a client point (TApplication::ActivateHint).
  virtual void ShowHintAt(TPoint clientPoint) = 0;
  // Takes the keyboard focus by Tab and by a click.
  virtual void SetTabStop(bool tabStop) = 0;
  virtual void SetCursor(TCursorKind cursor) = 0;
  // Paints at the next cycle / now (a hidden peer: at the next cycle).
  virtual void Invalidate() = 0;
  virtual void PaintNow() = 0;
  // Every mouse event goes to this peer until released.
  virtual void SetCapture(bool capture) = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
  // Above its siblings.
  virtual void BringToFront() = 0;
  virtual TPoint ClientToScreen(TPoint p) const = 0;
  virtual TPoint ScreenToClient(TPoint p) const = 0;
  // The window system's own object (QWidget* on Qt, HWND on Win32), e.g. to own a dialog.
  virtual void* NativeHandle() const = 0;
};

// Text on the parent's background, drawn by the system in the peer's font; an ampersand
// marks the access key ("&&" is one ampersand); line breaks start new lines.
class TLabelPeer : public virtual TControlPeer {
 public:
  // Transparent: the parent shows through around the glyphs; otherwise the background
  // is filled in the colour.
  virtual void SetTransparent(bool transparent) = 0;
  // The size the text takes in the peer's font (the label's AutoSize).
  virtual TPoint TextExtent(const std::string& text) const = 0;
};

// A single-line edit. SetText shows the text from its start.
class TEditPeer : public virtual TControlPeer {
 public:
  virtual std::string Text() const = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
};

// A multi-line edit. Lines are split at "\n" (the Win32 peer converts from and to
// "\r\n"); positions count UTF-16 code units from the start, a line break as one.
class TMemoPeer : public virtual TControlPeer {
 public:
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual void SetScrollBars(bool horizontal, bool vertical) = 0;
  virtual void SetWordWrap(bool wrap) = 0;
  // The lines; a last line that is empty counts (the control leaves it out).
  virtual int LineCount() const = 0;
  virtual std::string Line(int index) const = 0;
  // Appends text at the end (no PeerTextChanged), puts the caret after it and scrolls
  // it into view.
  virtual void Append(const std::string& text) = 0;
  virtual void Clear() = 0;
  virtual int SelStart() const = 0;
  // Puts the caret there (clamped to the text), drops the selection, scrolls it into view.
  virtual void SetSelStart(int position) = 0;
};

class TCheckBoxPeer : public virtual TControlPeer {
 public:
  virtual bool Checked() const = 0;
  // Reports PeerClicked when the state changes.
  virtual void SetChecked(bool checked) = 0;
};

// A bar along the bottom with a size grip, showing one text across it.
class TStatusBarPeer : public virtual TControlPeer {
 public:
  virtual std::string SimpleText() const = 0;
  virtual void SetSimpleText(const std::string& text) = 0;
};

// A drop-down list to pick one of its texts from.
class TComboBoxPeer : public virtual TControlPeer {
 public:
  virtual void SetItems(const std::vector<std::string>& items) = 0;
  virtual int ItemIndex() const = 0;  // -1: none
  // Reports PeerValueChanged when the index changes.
  virtual void SetItemIndex(int index) = 0;
};

// A number between limits with up and down arrows (and a track bar's slider).
class TRangePeer : public virtual TControlPeer {
 public:
  virtual void SetRange(int min, int max) = 0;
  virtual int Min() const = 0;
  virtual int Max() const = 0;
  virtual int Value() const = 0;
  // Clamps to the range; reports PeerValueChanged when the value changes.
  virtual void SetValue(int value) = 0;
};

// Pages behind tabs. A page is a container peer the page control hosts and lays out
// (AddPage parents it); only the active one is shown.
class TPageControlPeer : public virtual TControlPeer {
 public:
  virtual void AddPage(TControlPeer* page, const std::string& caption) = 0;
  virtual void RemovePage(int index) = 0;
  virtual void SetPageCaption(int index, const std::string& caption) = 0;
  virtual int ActivePage() const = 0;
  // Reports PeerValueChanged when the page changes.
  virtual void SetActivePage(int index) = 0;
};

// A month's calendar.
class TCalendarPeer : public virtual TControlPeer {
 public:
  virtual void Date(int& year, int& month, int& day) const = 0;
  virtual void SetDate(int year, int month, int day) = 0;
};

// Rows and columns of text cells.
class TGridPeer : public virtual TControlPeer {
 public:
  virtual void SetColCount(int count) = 0;
  virtual void SetRowCount(int count) = 0;
  virtual int RowCount() const = 0;
  virtual void SetColWidth(int index, int width) = 0;
  virtual std::string Cell(int col, int row) const = 0;
  virtual void SetCell(int col, int row, const std::string& text) = 0;
};

// A top-level window. Bounds and client size include the menu bar; the frame lies
// outside them.
class TFormPeer : public virtual TControlPeer {
 public:
  // 0: no limit.
  virtual void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
  // The menu bar of the tree's items (root: a TMainMenu's Items; nullptr: none). The
  // peer reads the items' captions, access keys, shortcuts, Checked and Enabled, and
  // reports a choice by PeerMenuChosen; MenuChanged follows every change of the tree.
  virtual void SetMenu(TMenuItem* root) = 0;
  virtual void MenuChanged() = 0;
  virtual int MenuBarHeight() const = 0;
  // Shows the window (and raises it).
  virtual void Show() = 0;
  // Asks the window to close, as its close button does (PeerCloseQuery decides).
  virtual void RequestClose() = 0;
  // The window has the keyboard focus among the desktop's windows.
  virtual bool Active() const = 0;
};

// A picture over what a window (or the whole screen) shows, to draw an XOR outline on;
// what is drawn shows at once and goes away with the surface (TDrawingSurface).
class TSurfacePeer {
 public:
  virtual ~TSurfacePeer() = default;
  // The area in the surface's coordinates (client of the window, or the desktop).
  virtual TRect Bounds() const = 0;
  virtual void DrawFocusRect(const TRect& r) = 0;
  // What it shows now, and what it showed when made; clNone outside.
  virtual TColor Pixel(int x, int y) const = 0;
  virtual TColor OriginalPixel(int x, int y) const = 0;
};

// How a container shows where no child is.
enum class TContainerStyle {
  Plain,   // draws nothing: the parent shows through
  Filled,  // fills its background in its colour
};

namespace backend {

// The factories of the backend being built (toolkit/qt/QtPeers.cpp on Linux,
// toolkit/win32/Win32Peers.cpp on Windows). Each peer reports to events, which outlives it.
std::unique_ptr<TControlPeer> CreateContainerPeer(TPeerEvents& events, TContainerStyle style);
// Paints through PeerPaint; hosts children like a container.
std::unique_ptr<TControlPeer> CreatePaintedPeer(TPeerEvents& events);
std::unique_ptr<TLabelPeer> CreateLabelPeer(TPeerEvents& events);
std::unique_ptr<TEditPeer> CreateEditPeer(TPeerEvents& events);
std::unique_ptr<TMemoPeer> CreateMemoPeer(TPeerEvents& events);
std::unique_ptr<TControlPeer> CreateButtonPeer(TPeerEvents& events);
std::unique_ptr<TCheckBoxPeer> CreateCheckBoxPeer(TPeerEvents& events);
std::unique_ptr<TStatusBarPeer> CreateStatusBarPeer(TPeerEvents& events);
std::unique_ptr<TComboBoxPeer> CreateComboBoxPeer(TPeerEvents& events);
std::unique_ptr<TRangePeer> CreateSpinEditPeer(TPeerEvents& events);
std::unique_ptr<TRangePeer> CreateTrackBarPeer(TPeerEvents& events);
std::unique_ptr<TPageControlPeer> CreatePageControlPeer(TPeerEvents& events);
std::unique_ptr<TCalendarPeer> CreateCalendarPeer(TPeerEvents& events);
std::unique_ptr<TGridPeer> CreateGridPeer(TPeerEvents& events);
std::unique_ptr<TFormPeer> CreateFormPeer(TPeerEvents& events);
// window: the peer whose client area the surface covers; nullptr: the whole screen.
std::unique_ptr<TSurfacePeer> CreateSurfacePeer(TControlPeer* window);

// Links the keyboard focus chain: Tab goes from each peer to the next.
void SetTabChain(const std::vector<TControlPeer*>& stops);

// The application: made once before any peer, with the program's arguments.
void InitApplication(int& argc, char** argv);
void DoneApplication();
void SetApplicationName(const std::string& name);
// The full path of the running program file.
std::string ApplicationExeName();
// Hides the tip shown now, if any.
void HideHint();
// The screens' rectangles in desktop pixels, the primary screen first.
std::vector<TRect> ScreenRects();

}  // namespace backend
}  // namespace tk
