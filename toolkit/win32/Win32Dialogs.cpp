// The Win32 backend's dialogs: the message dialog by MessageBoxW (its result codes are the
// platform's mr* codes: IDOK 1, IDCANCEL 2, IDABORT 3, IDRETRY 4, IDIGNORE 5, IDYES 6,
// IDNO 7), and the input box as a dialog made from a template in memory.
#include "toolkit/win32/Windows.h"

#include <string>
#include <vector>

#include "platform/windows/Text.h"
#include "toolkit/Dialogs.h"
#include "toolkit/DialogsBackend.h"

namespace {

using platform::windows::Utf8;
using platform::windows::Wide;

// The system's button set nearest to the buttons asked for.
UINT ButtonSet(TMsgDlgButtons b) {
  // The first pair found decides, so the order matters: abort, retry and cancel together give
  // Abort/Retry/Ignore, not Retry/Cancel. A set that holds none of these pairs, such as mbYes
  // alone, ends as a plain OK box.
  if ((b & mbAbort) && (b & mbRetry)) return MB_ABORTRETRYIGNORE;
  if ((b & mbYes) && (b & mbNo)) return (b & mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  if ((b & mbRetry) && (b & mbCancel)) return MB_RETRYCANCEL;
  if ((b & mbOK) && (b & mbCancel)) return MB_OKCANCEL;
  return MB_OK;
}

UINT IconOf(TMsgDlgType kind) {
  switch (kind) {
    case TMsgDlgType::mtWarning:
      return MB_ICONWARNING;
    case TMsgDlgType::mtError:
      return MB_ICONERROR;
    case TMsgDlgType::mtInformation:
      return MB_ICONINFORMATION;
    case TMsgDlgType::mtConfirmation:
      return MB_ICONQUESTION;
    case TMsgDlgType::mtCustom:
      break;
  }
  return 0;
}

// ---- the input box

constexpr WORD kField = 100, kError = 101, kPrompt = 102;

// Lives on ShowInputDialog's stack, which stays in place because the dialog is modal. Info is
// borrowed; Value is filled when OK is pressed.
struct InputState {
  const TInputInfo* Info;
  std::string Value;
};

std::string FieldText(HWND dialog) {
  HWND field = ::GetDlgItem(dialog, kField);
  // One more than the length, for the terminator that GetWindowTextW writes; the count it returns
  // then trims the string. "abc" gets a buffer of 4 and ends with size 3.
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(field)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(field, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

// An empty problem means that the text is accepted, and so does a missing Check function. The OK
// button follows that answer.
void Check(HWND dialog, const InputState& state) {
  const std::string problem = state.Info->Check ? state.Info->Check(FieldText(dialog)) : std::string();
  ::SetDlgItemTextW(dialog, kError, Wide(problem).c_str());
  ::EnableWindow(::GetDlgItem(dialog, IDOK), problem.empty());
}

INT_PTR CALLBACK InputProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer: the system sends other messages, such as
  // WM_SETFONT, before it.
  auto* state = reinterpret_cast<InputState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      state = reinterpret_cast<InputState*>(lParam);
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      ::SetWindowTextW(dialog, Wide(state->Info->Title).c_str());
      ::SetDlgItemTextW(dialog, kPrompt, Wide(state->Info->Prompt).c_str());
      ::SetDlgItemTextW(dialog, kField, Wide(state->Info->Value).c_str());
      // The initial value is checked as well, so OK starts disabled when that value is refused.
      Check(dialog, *state);
      // TRUE leaves the focus to the dialog manager, which gives it to the first tab stop, here
      // the field.
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kField && HIWORD(wParam) == EN_CHANGE && state) {
        Check(dialog, *state);
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK && state) {
        state->Value = FieldText(dialog);
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      // Escape and the close box arrive as IDCANCEL too. Value stays empty and needs no state.
      if (LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

// A dialog template in memory: DLGTEMPLATE, then each DLGITEMTEMPLATE on a DWORD boundary.
class Template {
 public:
  // items must equal the number of Item calls that follow, since the system reads that many from
  // the bytes.
  void Dialog(DWORD style, short cx, short cy, WORD items) {
    Align(4);
    DLGTEMPLATE t{};
    t.style = style;
    t.cdit = items;
    t.cx = cx;
    t.cy = cy;
    Add(&t, sizeof t);
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    Word(0);  // no title here: set when the dialog starts
    Word(8);  // DS_SETFONT: 8 points
    String(L"MS Shell Dlg");
  }
  void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom) {
    Align(4);
    DLGITEMTEMPLATE t{};
    t.style = style | WS_CHILD | WS_VISIBLE;
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    t.id = id;
    Add(&t, sizeof t);
    // 0xFFFF tells the system that the next word is a class atom and not the first character of a
    // class name.
    Word(0xFFFF);
    Word(atom);  // 0x0080 button, 0x0081 edit, 0x0082 static
    Word(0);     // no text: set when the dialog starts
    Word(0);     // no creation data
  }
  // Points into the vector, so it holds until more bytes are added: call it after the last Item.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

 private:
  void Add(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void Word(WORD w) { Add(&w, sizeof w); }
  void String(const wchar_t* s) { Add(s, (std::wcslen(s) + 1) * sizeof(wchar_t)); }
  // With the header, four words and the font name the dialog part takes 18 + 8 + 26 = 52 bytes;
  // the first item takes 26 more and ends at 78, so two zero bytes put the next one at 80.
  void Align(std::size_t n) {
    while (bytes_.size() % n) bytes_.push_back(0);
  }
  std::vector<unsigned char> bytes_;
};

HWND OwnerWindow() { return ::GetActiveWindow(); }

}  // namespace

namespace tk::backend {

int ShowMessageDialog(const TDialogInfo& info) {
  const UINT set = ButtonSet(info.Buttons);
  const int result = ::MessageBoxW(OwnerWindow(), Wide(info.Message).c_str(), Wide(info.Title).c_str(),
                                   set | IconOf(info.Kind) | MB_TASKMODAL);
  // 0 means that the box could not be shown; that counts as Cancel where the caller offered it.
  if (result == 0) return info.Buttons & mbCancel ? mrCancel : mrNone;
  return result;
}

bool ShowInputDialog(const TInputInfo& info, std::string& value) {
  Template t;
  t.Dialog(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 78, 5);
  t.Item(SS_LEFT, 7, 7, 186, 9, kPrompt, 0x0082);
  t.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 18, 186, 12, kField, 0x0081);
  t.Item(SS_LEFT, 7, 33, 186, 18, kError, 0x0082);
  // The two buttons end at the field's right edge: 143 + 50 = 193 = 7 + 186.
  t.Item(BS_DEFPUSHBUTTON | WS_TABSTOP, 89, 57, 50, 14, IDOK, 0x0080);
  t.Item(BS_PUSHBUTTON | WS_TABSTOP, 143, 57, 50, 14, IDCANCEL, 0x0080);
  InputState state{&info, {}};
  const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), t.Get(), OwnerWindow(), InputProc,
                                                   reinterpret_cast<LPARAM>(&state));
  // A dialog that could not be made returns 0 or -1 and so counts as cancelled; value keeps what
  // the caller had in it.
  if (result != IDOK) return false;
  value = state.Value;
  return true;
}

}  // namespace tk::backend
