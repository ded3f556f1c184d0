// ApplicationWorkUnit over the toolkit: the colour scheme, the window store in the
// registry and the coloured message dialog.
#include "support/ApplicationWorkUnit.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>

#include "platform/Paths.h"
#include "platform/RegistryStore.h"
#include "support/CalcWorkUnit.h"
#include "support/SchemeRule.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/DBCtrls.h"
#include "toolkit/DBGrids.h"
#include "toolkit/Dialogs.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Grids.h"
#include "toolkit/StdCtrls.h"

namespace {

void SchemeIfButtonFace(TControl* control) {
  if (control->Color() == clBtnFace) control->SetColor(SchemeColour);
}

// The table of the colour scheme, row by row in its order; the rows do not exclude
// each other.
void ApplySchemeRules(TComponent* component) {
  if (auto* panel = dynamic_cast<TPanel*>(component)) {
    panel->SetDoubleBuffered(true);
    SchemeIfButtonFace(panel);
  }
  if (auto* box = dynamic_cast<TCheckBox*>(component)) SchemeIfButtonFace(box);
  if (auto* navigator = dynamic_cast<TDBNavigator*>(component)) SchemeIfButtonFace(navigator);
  if (auto* trackBar = dynamic_cast<TTrackBar*>(component)) SchemeIfButtonFace(trackBar);
  if (auto* own = dynamic_cast<TSchemeRuleControl*>(component)) own->ApplySchemeRule(SchemeColour);
  if (auto* splitter = dynamic_cast<TSplitter*>(component)) splitter->SetColor(SplitterColour);
  if (auto* statusBar = dynamic_cast<TStatusBar*>(component)) {
    statusBar->SetDoubleBuffered(true);
    statusBar->SetColor(SchemeColour);
  }
  if (auto* edit = dynamic_cast<TEdit*>(component)) edit->SetDoubleBuffered(true);
  if (auto* memo = dynamic_cast<TMemo*>(component)) memo->SetDoubleBuffered(true);
  if (auto* pages = dynamic_cast<TPageControl*>(component)) pages->SetDoubleBuffered(true);
  if (auto* calendar = dynamic_cast<TMonthCalendar*>(component)) calendar->SetDoubleBuffered(true);
}

// "SOFTWARE\Zirvane\" + the program file's base name + "\" + the form's name.
std::string FormKey(const std::string& exePath, const TForm* form) {
  std::string name = StripFolderPart(exePath);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return "SOFTWARE\\Zirvane\\" + name + "\\" + form->Name();
}

std::string GridValueName(const TCustomGrid* grid) { return "Grid" + grid->Name(); }

// The columns that the stored widths are for, or nullopt for a grid of any other kind.
std::optional<int> StoredColumnCount(TCustomGrid* grid) {
  if (auto* db = dynamic_cast<TDBGrid*>(grid)) return db->Columns().Count();
  if (dynamic_cast<TDrawGrid*>(grid)) return grid->ColCount();
  return std::nullopt;
}

int ColumnWidth(TCustomGrid* grid, int index) {
  if (auto* db = dynamic_cast<TDBGrid*>(grid)) return db->Columns().Items(index)->Width();
  return grid->ColWidths(index);
}

void SetColumnWidth(TCustomGrid* grid, int index, int width) {
  if (auto* db = dynamic_cast<TDBGrid*>(grid))
    db->Columns().Items(index)->SetWidth(width);
  else
    grid->SetColWidths(index, width);
}

// A field of the stored list as a decimal integer; -1 when it is not one.
int StoredWidth(const std::string& field) {
  if (field.empty()) return -1;
  std::size_t i = field[0] == '-' || field[0] == '+' ? 1 : 0;
  if (i == field.size()) return -1;
  long long value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return -1;
    value = value * 10 + (field[i] - '0');
    if (value > INT32_MAX) return -1;
  }
  return field[0] == '-' ? static_cast<int>(-value) : static_cast<int>(value);
}

// Applies a stored list of column widths; a failure ends this grid's restore only.
void RestoreGrid(TCustomGrid* grid, const std::string& widths) {
  try {
    const int columns = StoredColumnCount(grid).value_or(30);
    for (int k = 1; k <= columns; ++k) {
      const int width = StoredWidth(CsvField(widths, k));
      if (width >= 0) SetColumnWidth(grid, k - 1, width);
    }
  } catch (const std::exception&) {
  }
}

// The grid's column widths as "w1,w2,..."; a width that cannot be read ends the list.
std::string GridWidths(TCustomGrid* grid) {
  std::string list;
  const int columns = StoredColumnCount(grid).value_or(0);
  try {
    for (int k = 0; k < columns; ++k) list += ChooseValue(list.empty(), "", ",") + std::to_string(ColumnWidth(grid, k));
  } catch (const std::exception&) {
  }
  return list;
}

template <class F>
void ForEachGrid(TForm* form, F f) {
  for (TComponent* component : form->Components())
    if (auto* grid = dynamic_cast<TCustomGrid*>(component)) f(grid);
}

bool WhollyOffScreen(const TRect& r) {
  const std::vector<TRect> screens = ScreenRects();
  return std::none_of(screens.begin(), screens.end(), [&](const TRect& s) {
    return r.Left < s.Right && s.Left < r.Right && r.Top < s.Bottom && s.Top < r.Bottom;
  });
}

// The place on the primary screen nearest to r, as far as the window fits on it.
TRect OntoPrimaryScreen(TRect r) {
  const std::vector<TRect> screens = ScreenRects();
  if (screens.empty()) return r;
  const TRect& s = screens.front();
  const int left = std::max(s.Left, std::min(r.Left, s.Right - r.Width()));
  const int top = std::max(s.Top, std::min(r.Top, s.Bottom - r.Height()));
  return {left, top, left + r.Width(), top + r.Height()};
}

}  // namespace

void ApplyColourScheme(TForm* form) {
  // The toolkit never re-reads the system's regional settings, so nothing can overwrite
  // the program-wide formats that the next call fixes.
  SetStandardDateTimeFormats();
  DisableWindowGhosting();
  SchemeIfButtonFace(form);
  for (TComponent* component : form->Components()) ApplySchemeRules(component);
}

// Ghost windows replace unresponsive windows on Windows only; the POSIX desktops have none.
void DisableWindowGhosting() {}

void RestoreWindowPlacement(const std::string& exePath, TForm* form) {
  int top = form->Top(), left = form->Left(), height = form->Height(), width = form->Width();
  bool stored = false;
  try {
    platform::RegistryStore registry;
    const std::string key = FormKey(exePath, form);
    if (registry.OpenKey(key, false) && registry.ValueExists("x")) {
      stored = true;
      top = registry.ReadInteger("y");
      left = registry.ReadInteger("x");
      height = registry.ReadInteger("Height");
      width = registry.ReadInteger("Width");
      ForEachGrid(form, [&](TCustomGrid* grid) {
        if (registry.ValueExists(GridValueName(grid))) RestoreGrid(grid, registry.ReadString(GridValueName(grid)));
      });
    }
  } catch (const std::exception&) {
  }
  form->SetPosition(poDesigned);
  form->SetTop(top);
  form->SetLeft(left);
  form->SetHeight(height);
  form->SetWidth(width);
  if (stored && WhollyOffScreen(form->BoundsRect())) {
    const TRect r = OntoPrimaryScreen(form->BoundsRect());
    form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  }
}

void SaveWindowPlacement(const std::string& exePath, TForm* form) {
  const int top = form->Top(), left = form->Left(), height = form->Height(), width = form->Width();
  try {
    platform::RegistryStore registry;
    registry.OpenKey(FormKey(exePath, form), true);
    registry.WriteInteger("y", top);
    registry.WriteInteger("x", left);
    registry.WriteInteger("Height", height);
    registry.WriteInteger("Width", width);
    ForEachGrid(form, [&](TCustomGrid* grid) {
      const std::string widths = GridWidths(grid);
      if (!widths.empty()) registry.WriteString(GridValueName(grid), widths);
    });
  } catch (const std::exception&) {
  }
}

std::string ReadWindowSetting(const std::string& exePath, TForm* form, const std::string& name) {
  try {
    platform::RegistryStore registry;
    const std::string key = FormKey(exePath, form);
    if (!registry.KeyExists(key)) return {};
    registry.OpenKey(key + "\\Setting", true);
    if (registry.ValueExists(name)) return registry.ReadString(name);
  } catch (const std::exception&) {
  }
  return {};
}

void WriteWindowSetting(const std::string& exePath, TForm* form, const std::string& name, const std::string& value) {
  try {
    platform::RegistryStore registry;
    const std::string key = FormKey(exePath, form);
    if (!registry.KeyExists(key)) return;
    registry.OpenKey(key + "\\Setting", true);
    registry.WriteString(name, value);
  } catch (const std::exception&) {
  }
}

int ShowColouredMessage(const std::string& message, TMsgDlgType kind, TMsgDlgButtons buttons, TColorValue colour) {
  return MessageDlg(message, kind, buttons, colour);
}
