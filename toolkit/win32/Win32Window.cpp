// The Win32 backend's windows, system controls, menus and fonts (Win32Window.h).
#include "toolkit/win32/Win32Window.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>

#include "platform/windows/Text.h"
#include "toolkit/Types.h"

namespace tk::win32 {

namespace {

using platform::windows::Utf8;
using platform::windows::Wide;

// Wraps the Win32 calls behind the toolkit's windows, system controls, tooltips, menus and fonts,
// converting text between UTF-8 and UTF-16 on the way. Windows of our own classes send their
// messages through OwnProc, and system controls given to Subclass send theirs through
// SubclassProc. Both offer a message to a TMessageHandler first and fall back to the default
// procedure. A painted window composes its client area in a TDibPicture and copies it to the
// screen in one go. Class registration, fonts and brushes are made on first use and shared for the
// life of the process.
constexpr wchar_t kFormClass[] = L"QuarnelForm";
constexpr wchar_t kControlClass[] = L"QuarnelControl";
constexpr UINT_PTR kSubclassId = 1;

COLORREF Ref(TColor colour) { return static_cast<COLORREF>(ColorToRGB(colour) & 0xFFFFFF); }  // both 0x00BBGGRR

// Our classes keep the handler in GWLP_USERDATA from WM_NCCREATE on.
LRESULT CALLBACK OwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  // The pointer is null until WM_NCCREATE has stored it, and a top-level window receives
  // WM_GETMINMAXINFO before that. It also stays null for a window created without a handler. Both
  // cases go to DefWindowProcW.
  auto* handler = reinterpret_cast<TMessageHandler*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // The handler was fetched above, so it still sees WM_NCDESTROY, the window's last message.
  // Clearing the slot keeps anything later from reaching an object that may be gone.
  if (message == WM_NCDESTROY) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  LRESULT result = 0;
  if (handler && handler->HandleMessage(window, message, wParam, lParam, result)) return result;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* handler = reinterpret_cast<TMessageHandler*>(data);
  // The handler is not offered WM_NCDESTROY here, unlike in OwnProc: the subclass is taken off and
  // the message goes straight on to the control's own procedure.
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, SubclassProc, kSubclassId);
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  LRESULT result = 0;
  if (handler && handler->HandleMessage(window, message, wParam, lParam, result)) return result;
  return ::DefSubclassProc(window, message, wParam, lParam);
}

void RegisterClasses() {
  static std::once_flag once;
  // Both classes are filled from one structure, so the second registration keeps every field that
  // is not set again: procedure, instance, cursor and size.
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OwnProc;
    wc.hInstance = Instance();
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    // A system colour is passed as a brush by its index plus one, so that index 0 is not mistaken
    // for "no brush".
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    ::RegisterClassExW(&wc);
    // Painted controls cover their whole client area from their picture: no erasing.
    wc.style = CS_DBLCLKS;
    wc.hIcon = nullptr;
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kControlClass;
    ::RegisterClassExW(&wc);
  });
}

// "\n" as "\r\n" (a "\r\n" already there stays).
std::wstring WithCrLf(const std::string& text) {
  const std::wstring w = Wide(text);
  std::wstring out;
  // The extra sixteenth is room for the added "\r"s. It only saves reallocations; a text with more
  // line breaks still grows the string.
  out.reserve(w.size() + w.size() / 16);
  for (std::size_t i = 0; i < w.size(); ++i) {
    // Looks back in the input, not the output: "a\nb\r\nc" becomes "a\r\nb\r\nc". The test for i
    // == 0 keeps a leading "\n" from reading before the string.
    if (w[i] == L'\n' && (i == 0 || w[i - 1] != L'\r')) out.push_back(L'\r');
    out.push_back(w[i]);
  }
  return out;
}

// Drops every "\r", including one that stands without a "\n".
std::string WithoutCr(std::wstring_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (wchar_t c : text)
    if (c != L'\r') out.push_back(c);
  return Utf8(out);
}

std::wstring RawText(HWND window) {
  // One unit more than the length, for the terminator that GetWindowTextW writes. The reported
  // length may exceed the real one, so the count actually copied sets the final size: "hi" takes a
  // buffer of 3 and ends as 2. A failed call copies 0 and gives an empty string.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

void InitCommonControls() {
  static std::once_flag once;
  std::call_once(once, [] {
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_BAR_CLASSES | ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&icc);
  });
}

std::string WindowText(HWND window) { return Utf8(RawText(window)); }
void SetWindowText(HWND window, const std::string& text) { ::SetWindowTextW(window, Wide(text).c_str()); }

HWND CreateFormWindow(TMessageHandler* handler, const std::string& caption, int left, int top, int width, int height,
                      bool sizeable) {
  RegisterClasses();
  InitCommonControls();
  // Without WS_VISIBLE the form is created hidden, and the caller shows it. WS_CLIPCHILDREN keeps
  // the form's own painting off its child windows.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  if (sizeable) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  // WS_EX_CONTROLPARENT lets dialog-style Tab navigation reach the children. The handler travels
  // as the creation parameter that OwnProc stores at WM_NCCREATE, so it gets messages before this
  // call returns and must outlive the window.
  return ::CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, Wide(caption).c_str(), style, left, top, width, height,
                           nullptr, nullptr, Instance(), handler);
}

HWND CreatePaintedWindow(HWND parent, TMessageHandler* handler, int left, int top, int width, int height) {
  RegisterClasses();
  return ::CreateWindowExW(0, kControlClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, left, top,
                           width, height, parent, nullptr, Instance(), handler);
}

HWND CreateParkingWindow() {
  RegisterClasses();
  // With no handler, OwnProc leaves every message to DefWindowProcW. WS_EX_TOOLWINDOW keeps the
  // window off the taskbar.
  return ::CreateWindowExW(WS_EX_TOOLWINDOW, kControlClass, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr,
                           nullptr, Instance(), nullptr);
}

// The procedure and kSubclassId together identify the subclass, so a second call for the same
// control replaces the handler instead of stacking another one. The handler must live as long as
// the control or its subclass.
void Subclass(HWND control, TMessageHandler* handler) {
  ::SetWindowSubclass(control, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(handler));
}

LRESULT DefaultAnswer(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefSubclassProc(control, message, wParam, lParam);
}

// ---- the picture

TDibPicture::~TDibPicture() {
  // A bitmap cannot be deleted while it is selected into a device context. The context's first
  // bitmap is put back before the context goes, and only then is ours deleted.
  if (dc_) {
    ::SelectObject(dc_, old_);
    ::DeleteDC(dc_);
  }
  if (bitmap_) ::DeleteObject(bitmap_);
}

BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

// Keeps one section and reuses it while the asked size fits its capacity. The view's rows are
// capacityWidth_ pixels apart, not width_, so callers must step through it by Row. A later call
// may replace the section, which ends the life of any view handed out before.
TPixelView TDibPicture::Prepare(int width, int height, TColor background) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  if (width_ == 0 || height_ == 0) return {};
  if (!bitmap_ || width_ > capacityWidth_ || height_ > capacityHeight_) {
    // Grows in steps, so that a window resized by dragging makes few new sections.
    const int w = std::max(width_, capacityWidth_ + capacityWidth_ / 2),
              h = std::max(height_, capacityHeight_ + capacityHeight_ / 2);
    BITMAPINFO bi = TopDownBitmapInfo(w, h);
    void* bits = nullptr;
    HBITMAP made = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Returns before any member that describes the section changes, so the old bitmap, its bits
    // and its capacity still belong together.
    if (!made || !bits) return {};
    if (!dc_) dc_ = ::CreateCompatibleDC(nullptr);
    // Selecting the new section releases the old one, which can then be deleted. The first time,
    // what comes out is the context's own initial bitmap, kept in old_ for the destructor.
    HGDIOBJ previous = ::SelectObject(dc_, made);
    if (bitmap_)
      ::DeleteObject(bitmap_);
    else
      old_ = previous;
    bitmap_ = made;
    bits_ = static_cast<TPixel*>(bits);
    capacityWidth_ = w;
    capacityHeight_ = h;
  }
  ::GdiFlush();  // the system's drawing into the section is done before ours
  const TPixelView view{bits_, width_, height_, capacityWidth_};
  const TPixel fill = PixelOf(ColorToRGB(background));
  for (int y = 0; y < height_; ++y) std::fill_n(view.Row(y), width_, fill);
  return view;
}

void TDibPicture::Show(HDC dc, int x, int y) const {
  if (!bitmap_ || width_ == 0 || height_ == 0) return;
  ::BitBlt(dc, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}

void PaintWindow(HWND window, TDibPicture& picture, TColor background,
                 const std::function<void(const TPixelView&)>& paint) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window, &ps);
  RECT client;
  ::GetClientRect(window, &client);
  // The client rectangle starts at (0, 0), so right and bottom are its width and height. The whole
  // area is composed even when only part is invalid; BeginPaint's context clips the copy to that
  // part.
  const TPixelView view = picture.Prepare(client.right, client.bottom, background);
  // An empty view skips the drawing but not EndPaint, which must match every BeginPaint.
  if (!view.Empty()) {
    if (paint) paint(view);
    picture.Show(dc, 0, 0);
  }
  ::EndPaint(window, &ps);
}

std::vector<TPixel> ShownPixels(HWND window, int& width, int& height) {
  RECT client;
  ::GetClientRect(window, &client);
  width = client.right;
  height = client.bottom;
  std::vector<TPixel> pixels;
  // width and height are already set here, so the caller learns the size even when no pixels come
  // back.
  if (width <= 0 || height <= 0) return pixels;
  HDC dc = ::GetDC(window);
  HDC memory = ::CreateCompatibleDC(dc);
  BITMAPINFO bi = TopDownBitmapInfo(width, height);
  void* bits = nullptr;
  HBITMAP section = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (section && bits) {
    HGDIOBJ old = ::SelectObject(memory, section);
    ::BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* p = static_cast<const TPixel*>(bits);
    // Rows of 32-bit pixels need no padding, so the section is one unbroken run of width * height
    // pixels.
    pixels.assign(p, p + std::size_t(width) * height);
    // A BitBlt from the screen gives no meaningful fourth byte. Setting it to 0xFF makes every
    // pixel opaque, so comparisons depend on colour alone.
    for (TPixel& px : pixels) px |= 0xFF000000u;
    ::SelectObject(memory, old);
  }
  if (section) ::DeleteObject(section);
  ::DeleteDC(memory);
  ::ReleaseDC(window, dc);
  return pixels;
}

// ---- fonts

HFONT NewFont(const TFont& font) {
  LOGFONTW lf{};
  // A height of 0 would leave the size to the font mapper; -11 asks for characters 11 units high.
  lf.lfHeight = font.Height == 0 ? -11 : font.Height;
  lf.lfWeight = (font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (font.Style & fsItalic) ? TRUE : FALSE;
  lf.lfUnderline = (font.Style & fsUnderline) ? TRUE : FALSE;
  lf.lfStrikeOut = (font.Style & fsStrikeOut) ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  const std::wstring face = Wide(font.Name.empty() ? std::string("MS Sans Serif") : font.Name);
  // Copies at most 31 units of the name. The structure began zeroed, so the last unit stays a
  // terminator even for a longer name.
  std::wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return ::CreateFontIndirectW(&lf);
}

// Searches the fonts made so far and creates one only for a TFont that equals none of them.
// Windows go on using the handle after WM_SETFONT, so callers must not delete it.
HFONT FontHandle(const TFont& font) {
  struct Made {
    TFont Font;
    HFONT Handle;
  };
  static std::mutex mutex;
  static std::vector<Made> made;
  std::lock_guard<std::mutex> lock(mutex);
  for (const Made& m : made)
    if (m.Font == font) return m.Handle;
  HFONT handle = NewFont(font);
  made.push_back({font, handle});
  return handle;
}

void SetFont(HWND window, const TFont& font) {
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(font)), TRUE);
}

// ---- EDIT

HWND CreateEdit(HWND parent, TEditKind kind, int id, bool horizontalScrollBar, bool verticalScrollBar, bool wordWrap) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS;
  if (kind == TEditKind::Memo) {
    style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_NOHIDESEL;
    if (horizontalScrollBar) style |= WS_HSCROLL;
    if (verticalScrollBar) style |= WS_VSCROLL;
    // An EDIT wraps its lines only without ES_AUTOHSCROLL. A horizontal scroll bar therefore turns
    // wrapping off even when wordWrap is true.
    if (!wordWrap || horizontalScrollBar) style |= ES_AUTOHSCROLL;
  } else {
    style |= ES_AUTOHSCROLL;
  }
  // Created with no size; the caller places it. For a child window the menu parameter carries the
  // control's id, which comes back in WM_COMMAND.
  HWND edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
  // No limit of the system's default 30000 characters: a harvest's summary is long.
  ::SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  return edit;
}

void SetReadOnly(HWND edit, bool readOnly) { ::SendMessageW(edit, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0); }

std::string EditText(HWND edit) { return WithoutCr(RawText(edit)); }
void SetEditText(HWND edit, const std::string& text) { ::SetWindowTextW(edit, WithCrLf(text).c_str()); }

void AppendEditText(HWND edit, const std::string& text) {
  // An empty selection at the end makes the replacement an insertion, so the text already there is
  // not rewritten. The FALSE passed with EM_REPLACESEL keeps the step out of the control's undo.
  const int end = ::GetWindowTextLengthW(edit);
  ::SendMessageW(edit, EM_SETSEL, end, end);
  ::SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WithCrLf(text).c_str()));
  ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

int EditLineCount(HWND edit) { return static_cast<int>(::SendMessageW(edit, EM_GETLINECOUNT, 0, 0)); }

std::string EditLine(HWND edit, int index) {
  const LRESULT start = ::SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(index), 0);
  // EM_LINEINDEX takes -1 as the line with the caret, so a negative index needs its own test. A
  // line past the end answers -1.
  if (index < 0 || start < 0) return {};
  // EM_LINELENGTH wants a character position inside the line, not the line's number, hence the
  // start found above.
  const auto length = static_cast<std::size_t>(::SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0));
  // EM_GETLINE reads the buffer's first word as its size.
  std::wstring line(std::max<std::size_t>(length, 1) + 1, L'\0');
  line[0] = static_cast<wchar_t>(line.size());
  const auto got = static_cast<std::size_t>(
      ::SendMessageW(edit, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line.data())));
  // EM_GETLINE adds no terminator, so its count sets the length. For "abc" the buffer has 4 units
  // and 3 are kept; for an empty line it has 2, and cutting to 0 also removes the size word.
  line.resize(std::min(got, length));
  return Utf8(line);
}

int EditSelStart(HWND edit) {
  // The positions come through pointers because the message's return value packs them into 16 bits
  // each. With text selected, the result is the start of the selection.
  DWORD start = 0, end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

void SetEditSelStart(HWND edit, int position) {
  ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(position), static_cast<LPARAM>(position));
  ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

HBRUSH SolidBrush(TColor colour) {
  static std::mutex mutex;
  static std::map<COLORREF, HBRUSH> brushes;
  const COLORREF ref = Ref(colour);
  std::lock_guard<std::mutex> lock(mutex);
  // A missing colour is inserted as a null handle and filled in at once, all under the lock. The
  // key is the resolved RGB value, so two TColors that resolve alike share a brush.
  HBRUSH& brush = brushes[ref];
  if (!brush) brush = ::CreateSolidBrush(ref);
  return brush;
}

LRESULT FieldColours(HDC dc, TColor background, TColor text) {
  ::SetBkColor(dc, Ref(background));
  ::SetTextColor(dc, Ref(text));
  // The background colour fills the cells behind the characters and the brush fills the rest of
  // the field, so both are made from the same colour.
  return reinterpret_cast<LRESULT>(SolidBrush(background));
}

// ---- BUTTON

HWND CreateButton(HWND parent, TButtonKind kind, int id, const std::string& caption) {
  // BS_AUTOCHECKBOX makes the system flip the check mark on a click, so the handler need not set
  // it.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS |
                      (kind == TButtonKind::CheckBox ? BS_AUTOCHECKBOX : BS_PUSHBUTTON);
  return ::CreateWindowExW(0, L"BUTTON", Wide(caption).c_str(), style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
}

bool Checked(HWND button) { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetChecked(HWND button, bool checked) {
  ::SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// ---- comctl32

HWND CreateStatusBar(HWND parent, int id) {
  InitCommonControls();
  // CCS_NOPARENTALIGN and CCS_NORESIZE stop the bar from docking and sizing itself in its parent.
  // A right edge of -1 for the single part means it reaches the end of the bar.
  HWND bar = ::CreateWindowExW(0, STATUSCLASSNAMEW, L"",
                               WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE, 0, 0, 0, 0,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Instance(), nullptr);
  // One part across the whole bar.
  int right = -1;
  ::SendMessageW(bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&right));
  return bar;
}

void SetStatusText(HWND bar, const std::string& text) {
  const std::wstring w = Wide(text);
  ::SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(w.c_str()));
}

std::string StatusText(HWND bar) {
  // The length is in the low word only; the high word holds how the part is drawn.
  const auto length = LOWORD(::SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::wcslen(text.c_str()));
  return Utf8(text);
}

THints::~THints() {
  if (tip_) ::DestroyWindow(tip_);
}

namespace {
// The tooltip control identifies a tool by hwnd and uId together, so adding, removing and querying
// all build them here in the same way. TTF_IDISHWND makes uId the tool's window handle, and
// TTF_SUBCLASS lets the tooltip watch that window's mouse messages itself. A tool without a parent
// stands in as its own owner.
TTTOOLINFOW ToolOf(HWND tip, HWND tool) {
  TTTOOLINFOW ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = ::GetParent(tool) ? ::GetParent(tool) : tool;
  ti.uId = reinterpret_cast<UINT_PTR>(tool);
  (void)tip;
  return ti;
}
}  // namespace

void THints::Set(HWND tool, const std::string& hint) {
  // Removing a hint before any was set does not create the tooltip window.
  if (!tip_ && hint.empty()) return;
  if (!tip_) {
    InitCommonControls();
    tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, Instance(),
                             nullptr);
    // Lines of a hint ("|" is the portable part's matter) wrap at a width.
    ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 400);
  }
  // The old entry is removed first, so a window is registered at most once and a changed hint
  // replaces the earlier one. Removing a tool that is not registered does nothing.
  TTTOOLINFOW ti = ToolOf(tip_, tool);
  ::SendMessageW(tip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  if (hint.empty()) return;
  std::wstring text = Wide(hint);
  ti.lpszText = text.data();
  ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

std::string THints::Hint(HWND tool) const {
  if (!tip_) return {};
  TTTOOLINFOW ti = ToolOf(tip_, tool);
  wchar_t text[1024] = {};
  ti.lpszText = text;
  // Fails for a window that has no hint, which tells an unknown tool from a known one.
  if (!::SendMessageW(tip_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&ti))) return {};
  // The query above filled in the structure, so the text pointer is set to our buffer again before
  // it is used.
  ti.lpszText = text;
  ::SendMessageW(tip_, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&ti));
  return Utf8(text);
}

int THints::Count() const { return tip_ ? static_cast<int>(::SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0)) : 0; }

void THints::Cancel() {
  if (tip_) ::SendMessageW(tip_, TTM_POP, 0, 0);
}

// ---- menus

std::wstring MenuItemText(const TMenuEntry& entry) {
  std::wstring text = Wide(entry.Caption);
  if (!entry.ShortCut.empty()) text += L"\t" + Wide(entry.ShortCut);
  return text;
}

// Builds submenus by recursion, always as popups. An entry with Items passes the submenu's handle
// in place of an id, so its Id is never sent. Destroying the returned menu destroys its submenus
// too, unless it is attached to a window, which then destroys it.
HMENU BuildMenu(const std::vector<TMenuEntry>& entries, bool bar) {
  HMENU menu = bar ? ::CreateMenu() : ::CreatePopupMenu();
  for (const TMenuEntry& entry : entries) {
    if (entry.Caption == "-") {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const std::wstring text = MenuItemText(entry);
    UINT flags = MF_STRING | (entry.Enabled ? MF_ENABLED : MF_GRAYED) | (entry.Checked ? MF_CHECKED : MF_UNCHECKED);
    if (!entry.Items.empty()) {
      ::AppendMenuW(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(BuildMenu(entry.Items, false)), text.c_str());
    } else {
      ::AppendMenuW(menu, flags, entry.Id, text.c_str());
    }
  }
  return menu;
}

// Strips modifiers from the front until one key name is left: "Ctrl+Shift+F5" gives FCONTROL, then
// FSHIFT, then "F5". Names match exactly, so "ctrl+S" and "Ctrl+s" both fail. On false, accel may
// already hold some modifiers and must not be used.
bool ParseShortCut(const std::string& keys, ACCEL& accel) {
  accel = {};
  accel.fVirt = FVIRTKEY;
  std::string rest = keys;
  for (;;) {
    // The search starts at 1, so a "+" in first place is taken as the key and not as a separator.
    // "Ctrl++" leaves "+", which matches no key below and gives false.
    const std::size_t plus = rest.find('+', 1);
    if (plus == std::string::npos) break;
    const std::string modifier = rest.substr(0, plus);
    if (modifier == "Ctrl")
      accel.fVirt |= FCONTROL;
    else if (modifier == "Shift")
      accel.fVirt |= FSHIFT;
    else if (modifier == "Alt")
      accel.fVirt |= FALT;
    else
      return false;
    rest = rest.substr(plus + 1);
  }
  struct Named {
    const char* Name;
    WORD Key;
  };
  static constexpr Named named[] = {
      {"Esc", VK_ESCAPE},    {"Escape", VK_ESCAPE},  {"Return", VK_RETURN}, {"Enter", VK_RETURN},  {"Tab", VK_TAB},
      {"Space", VK_SPACE},   {"Backspace", VK_BACK}, {"Del", VK_DELETE},    {"Delete", VK_DELETE}, {"Ins", VK_INSERT},
      {"Insert", VK_INSERT}, {"Home", VK_HOME},      {"End", VK_END},       {"PgUp", VK_PRIOR},    {"PgDown", VK_NEXT},
      {"Up", VK_UP},         {"Down", VK_DOWN},      {"Left", VK_LEFT},     {"Right", VK_RIGHT}};
  for (const Named& n : named)
    if (rest == n.Name) {
      accel.key = n.Key;
      return true;
    }
  // The virtual-key codes of A to Z and 0 to 9 equal their character codes. A lone "F" ends here
  // as the letter, before the function keys are tried.
  if (rest.size() == 1 && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= '0' && rest[0] <= '9'))) {
    accel.key = static_cast<WORD>(rest[0]);
    return true;
  }
  if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F') {
    int n = 0;
    for (std::size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] < '0' || rest[i] > '9') return false;
      n = n * 10 + (rest[i] - '0');
    }
    // The codes of F1 to F24 are consecutive, so "F5" becomes VK_F1 + 4. "F0" and "F25" fall
    // through to false.
    if (n >= 1 && n <= 24) {
      accel.key = static_cast<WORD>(VK_F1 + n - 1);
      return true;
    }
  }
  return false;
}

namespace {
void GatherAccelerators(const std::vector<TMenuEntry>& entries, std::vector<ACCEL>& out) {
  for (const TMenuEntry& entry : entries) {
    ACCEL accel;
    // An entry that opens a submenu gets no accelerator of its own, though its children are still
    // visited. A shortcut that cannot be parsed is left out of the table, while the menu still
    // shows its text.
    if (entry.Items.empty() && !entry.ShortCut.empty() && ParseShortCut(entry.ShortCut, accel)) {
      // The command field is 16 bits wide, so an entry's Id has to fit in that.
      accel.cmd = static_cast<WORD>(entry.Id);
      out.push_back(accel);
    }
    GatherAccelerators(entry.Items, out);
  }
}
}  // namespace

HACCEL BuildAccelerators(const std::vector<TMenuEntry>& entries) {
  std::vector<ACCEL> table;
  GatherAccelerators(entries, table);
  // CreateAcceleratorTableW needs at least one entry.
  if (table.empty()) return nullptr;
  return ::CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
}

// ---- forms

void ApplySizeLimits(MINMAXINFO& info, int minWidth, int minHeight, int maxWidth, int maxHeight) {
  // A limit of 0 or less leaves the value the system put there before sending the message.
  if (minWidth > 0) info.ptMinTrackSize.x = minWidth;
  if (minHeight > 0) info.ptMinTrackSize.y = minHeight;
  if (maxWidth > 0) {
    info.ptMaxTrackSize.x = maxWidth;
    // ptMaxSize is the maximised size, which a limit may shrink but not enlarge: with 1936 from
    // the system, a limit of 800 gives 800 and a limit of 4000 leaves 1936.
    info.ptMaxSize.x = std::min<LONG>(info.ptMaxSize.x, maxWidth);
  }
  if (maxHeight > 0) {
    info.ptMaxTrackSize.y = maxHeight;
    info.ptMaxSize.y = std::min<LONG>(info.ptMaxSize.y, maxHeight);
  }
}

}  // namespace tk::win32
