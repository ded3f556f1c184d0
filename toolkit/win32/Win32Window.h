#pragma once
// The Win32 backend's windows: our own window classes for forms and for the controls that
// paint themselves, the system's controls the toolkit shows (EDIT, BUTTON, comctl32's
// status bar and tooltips), menus and accelerators made from the toolkit's menu data, and
// fonts made from TFont. Text is UTF-8 here and UTF-16 at every call of the system.
// Private to toolkit/win32: the portable toolkit sees none of it.
#include "toolkit/win32/Windows.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/GraphicsTypes.h"

namespace tk::win32 {

HINSTANCE Instance();
// Registers comctl32's classes (the status bar, tooltips, up-down control) once.
void InitCommonControls();

std::string WindowText(HWND window);
void SetWindowText(HWND window, const std::string& text);

// A window's messages reach its handler first; what the handler leaves goes on to the
// window's default procedure (DefWindowProcW, or the system control's own).
class TMessageHandler {
 public:
  virtual ~TMessageHandler() = default;
  // true: handled, and result is the message's answer.
  virtual bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
};

// A top-level window of the class "QuarnelForm": caption, frame and system menu; sizeable
// with a thick frame. Its place and size are the window's, frame included.
HWND CreateFormWindow(TMessageHandler* handler, const std::string& caption, int left, int top, int width, int height,
                      bool sizeable = true);
// A child window of the class "QuarnelControl" for a control that paints itself: it paints
// on WM_PAINT through its handler and erases no background of its own.
HWND CreatePaintedWindow(HWND parent, TMessageHandler* handler, int left, int top, int width, int height);
// A hidden top-level window of the class "QuarnelControl", never shown: the parent of
// child windows that have no place on screen now.
HWND CreateParkingWindow();
// Sends a system control's messages (EDIT, BUTTON, the status bar) through the handler
// first (comctl32's window subclassing); the handler is detached when the window goes.
void Subclass(HWND control, TMessageHandler* handler);
// What a subclassed control's own procedure answers (inside its handler).
LRESULT DefaultAnswer(HWND control, UINT message, WPARAM wParam, LPARAM lParam);

// The header of a top-down 32-bit RGB bitmap of width x height, in the layout of TPixel
// (what a DIB section or GetDIBits is asked for).
BITMAPINFO TopDownBitmapInfo(int width, int height);

// The off-screen picture of a painted window: a top-down 32-bit DIB section, in the
// layout of TPixel, that the shared rasteriser draws on and that reaches the screen in one
// BitBlt.
class TDibPicture {
 public:
  TDibPicture() = default;
  ~TDibPicture();
  TDibPicture(const TDibPicture&) = delete;
  TDibPicture& operator=(const TDibPicture&) = delete;

  // The buffer, width x height, every pixel set to the background. Empty for an empty size.
  TPixelView Prepare(int width, int height, TColor background);
  // Copies the picture's top-left width x height to dc at (x, y) with one BitBlt.
  void Show(HDC dc, int x, int y) const;
  // The DIB section's memory device context (text drawn into the picture by the system).
  HDC Dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  TPixel* bits_ = nullptr;
  int width_ = 0, height_ = 0, capacityWidth_ = 0, capacityHeight_ = 0;
};

// Answers WM_PAINT: composes the window's client area in the picture (background, then
// paint), and copies it to the window in one BitBlt between BeginPaint and EndPaint.
void PaintWindow(HWND window, TDibPicture& picture, TColor background,
                 const std::function<void(const TPixelView&)>& paint);
// The pixels a window shows now on the screen, its client area, top row first (what the
// tests compare with a rendering).
std::vector<TPixel> ShownPixels(HWND window, int& width, int& height);

// ---- fonts

// The font by CreateFontIndirectW: the name, the height (negative: the characters',
// positive: the cell's) and the style. A new handle, the caller's to delete.
HFONT NewFont(const TFont& font);
// NewFont's handle, one a distinct font, kept for the program's life.
HFONT FontHandle(const TFont& font);
void SetFont(HWND window, const TFont& font);

// ---- EDIT

enum class TEditKind { SingleLine, Memo };
// An EDIT control with a sunken client edge. A memo is multi-line and takes Return; its
// scroll bars as asked, and without word wrap it scrolls sideways.
HWND CreateEdit(HWND parent, TEditKind kind, int id, bool horizontalScrollBar = false, bool verticalScrollBar = false,
                bool wordWrap = true);
void SetReadOnly(HWND edit, bool readOnly);
// The whole text with line breaks as "\n" (the control holds "\r\n"), and back.
std::string EditText(HWND edit);
void SetEditText(HWND edit, const std::string& text);
// Appends text ("\n" as line breaks) at the end in one replacement, and scrolls the end
// into view; the caret stays at the end.
void AppendEditText(HWND edit, const std::string& text);
// The lines as the control counts them (a text that ends in a line break has an empty
// last line), and one line's text.
int EditLineCount(HWND edit);
std::string EditLine(HWND edit, int index);
// The caret in UTF-16 units from the start of the control's text ("\r\n" counts two);
// setting it drops the selection and scrolls the caret into view.
int EditSelStart(HWND edit);
void SetEditSelStart(HWND edit, int position);
// The fields' colour: answer WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC of the parent with it.
// The brush is kept per colour for the program's life.
HBRUSH SolidBrush(TColor colour);
LRESULT FieldColours(HDC dc, TColor background, TColor text);

// ---- BUTTON

enum class TButtonKind { Push, CheckBox };
HWND CreateButton(HWND parent, TButtonKind kind, int id, const std::string& caption);
bool Checked(HWND button);
void SetChecked(HWND button, bool checked);

// ---- comctl32

// A status bar with a size grip and one part: one text across the whole bar. It keeps
// the place it is given (the toolkit aligns it along the bottom).
HWND CreateStatusBar(HWND parent, int id);
void SetStatusText(HWND bar, const std::string& text);
std::string StatusText(HWND bar);

// Tooltips that show a window's hint while the mouse rests on it.
class THints {
 public:
  THints() = default;
  ~THints();
  THints(const THints&) = delete;
  THints& operator=(const THints&) = delete;
  // Sets, changes or (with "") removes the hint of a window.
  void Set(HWND tool, const std::string& hint);
  std::string Hint(HWND tool) const;
  int Count() const;
  // Hides the tip that shows now.
  void Cancel();
  HWND Window() const { return tip_; }

 private:
  HWND tip_ = nullptr;
};

// ---- menus

// One entry of a menu as data: an entry with Items opens a submenu; the caption "-" is a
// separator line; "&" marks the access key ("&&" one ampersand); ShortCut is the portable
// key text ("Esc", "Ctrl+S", "F1") shown right-aligned beside the caption.
struct TMenuEntry {
  std::string Caption;
  std::string ShortCut;
  bool Enabled = true;
  bool Checked = false;
  UINT Id = 0;  // the WM_COMMAND id that choosing the entry sends
  std::vector<TMenuEntry> Items;
};
// A menu bar (bar = true) or a popup menu of the entries.
HMENU BuildMenu(const std::vector<TMenuEntry>& entries, bool bar);
// The text an entry shows: its caption, and its shortcut after a tab.
std::wstring MenuItemText(const TMenuEntry& entry);
// The accelerator of a key text: virtual key and FVIRTKEY with FCONTROL/FSHIFT/FALT;
// false for a text that names no key.
bool ParseShortCut(const std::string& keys, ACCEL& accel);
// The accelerator table of every entry with a shortcut, submenus included; nullptr when
// there is none. The caller destroys it (DestroyAcceleratorTable).
HACCEL BuildAccelerators(const std::vector<TMenuEntry>& entries);

// ---- forms

// The constraints of a form (0: no limit) as WM_GETMINMAXINFO's answer.
void ApplySizeLimits(MINMAXINFO& info, int minWidth, int minHeight, int maxWidth, int maxHeight);

}  // namespace tk::win32
