// The colour scheme on forms holding every kind of its table, and the window store in a
// registry file under a temporary XDG_CONFIG_HOME: placement, grid column widths and the
// named settings, with the store's failures along the way.
#include "support/ApplicationWorkUnit.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"
#include "support/CalcWorkUnit.h"
#include "support/SchemeRule.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/DBCtrls.h"
#include "toolkit/DBGrids.h"
#include "toolkit/Dialogs.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Grids.h"
#include "toolkit/Menus.h"
#include "toolkit/StdCtrls.h"

namespace {

using platform::RegistryStore;
using testing_support::TempFolder;

// The dot in the folder name is there to be ignored: FormKey uses just the file name without its
// extension, Tester, followed by the form's name.
constexpr const char* ExePath = "/opt/quarnel.d/Tester.bin";
constexpr const char* FormKey = "SOFTWARE\\Zirvane\\Tester\\TestForm";

// A control owned by the form and shown on it, in its kind's default colour or the one given.
template <class T>
T* Own(TForm* form, const char* name, std::optional<TColor> colour = std::nullopt) {
  // The form is the owner and frees the control, so tests keep plain pointers and must not delete
  // them or use them after the form is gone.
  auto* c = new T(form);
  c->SetName(name);
  if (colour) c->SetColor(*colour);
  c->SetParent(form);
  return c;
}

// Controls of the maker's kinds stand in here by their rule: each records the colours
// that the rows before and after its place have left on it.
class SchemeTrackBar : public TTrackBar, public TSchemeRuleControl {
 public:
  using TTrackBar::TTrackBar;
  void ApplySchemeRule(TColor scheme) override {
    // Color() is read at the moment of the call, which lets the test tell whether the table row
    // for this kind has already run.
    seenScheme = scheme;
    colourAtRule = Color();
  }
  TColor seenScheme = 0, colourAtRule = 0;
};

class SchemeSplitter : public TSplitter, public TSchemeRuleControl {
 public:
  using TSplitter::TSplitter;
  void ApplySchemeRule(TColor) override { colourAtRule = Color(); }
  TColor colourAtRule = 0;
};

class ApplicationWorkUnitTest : public testing::Test {
 protected:
  // These bounds are the rectangle (120, 90, 620, 490) that the tests expect whenever nothing is
  // restored.
  ApplicationWorkUnitTest() {
    form = std::make_unique<TForm>();
    form->SetName("TestForm");
    form->SetBounds(120, 90, 500, 400);
  }
  // Members are destroyed in reverse order, which would end configHome_ before the form. Resetting
  // here destroys the form while the environment override is still in place.
  ~ApplicationWorkUnitTest() override { form.reset(); }

  // The true argument creates the key when it is missing, so a test can write single values
  // without saving a placement first.
  static RegistryStore FormStore() {
    RegistryStore registry;
    registry.OpenKey(FormKey, true);
    return registry;
  }
  // Height comes before width here. StorePlacement(70, 60, 420, 510) therefore stands for the
  // rectangle (70, 60, 580, 480).
  void StorePlacement(int x, int y, int height, int width) {
    RegistryStore registry = FormStore();
    registry.WriteInteger("y", y);
    registry.WriteInteger("x", x);
    registry.WriteInteger("Height", height);
    registry.WriteInteger("Width", width);
  }
  static std::vector<int> Widths(TCustomGrid* grid) {
    std::vector<int> widths;
    for (int i = 0; i < grid->ColCount(); ++i) widths.push_back(grid->ColWidths(i));
    return widths;
  }

  TempFolder config;
  std::unique_ptr<TForm> form;

 private:
  // This must be declared after config, because members are initialised in order of declaration
  // and the path is taken from that folder.
  testing_support::ScopedEnv configHome_{"XDG_CONFIG_HOME", config.Path()};
};

TEST_F(ApplicationWorkUnitTest, SchemeRecoloursEachKindOfItsTableAndLeavesTheRestAlone) {
  auto* panel = Own<TPanel>(form.get(), "Panel");
  auto* redPanel = Own<TPanel>(form.get(), "RedPanel", clRed);
  auto* box = Own<TCheckBox>(form.get(), "Box");
  auto* limeBox = Own<TCheckBox>(form.get(), "LimeBox", clLime);
  auto* navigator = Own<TDBNavigator>(form.get(), "Navigator");
  auto* trackBar = Own<SchemeTrackBar>(form.get(), "TrackBar");
  auto* splitter = Own<SchemeSplitter>(form.get(), "Splitter", clRed);
  auto* statusBar = Own<TStatusBar>(form.get(), "StatusBar", clAqua);
  auto* edit = Own<TEdit>(form.get(), "Edit");
  auto* memo = Own<TMemo>(form.get(), "Memo", clBtnFace);
  auto* pages = Own<TPageControl>(form.get(), "Pages");
  auto* calendar = Own<TMonthCalendar>(form.get(), "Calendar");
  auto* button = Own<TButton>(form.get(), "Button");
  auto* label = Own<TLabel>(form.get(), "Label");
  auto* grid = Own<TStringGrid>(form.get(), "Grid");
  // The menu is owned by the form but is not a control, so the scheme has to pass over it while it
  // walks the form's components.
  auto* menu = new TMainMenu(form.get());
  // An unusual format is set first, so that the check below proves ApplyColourScheme also sets the
  // date format, which is shared by the whole program.
  FormatSettings().ShortDateFormat = "d.m.yy";

  ApplyColourScheme(form.get());

  EXPECT_EQ(form->Color(), SchemeColour);
  EXPECT_EQ(FormatSettings().ShortDateFormat, "yyyy/mm/dd");
  struct Expected {
    TControl* control;
    TColor colour;
    bool doubleBuffered;
  };
  // Colour and double buffering are decided separately: the red panel keeps its own colour and is
  // still buffered. The status bar and the splitter are recoloured even from a colour set by the
  // form, while the panel and the check box change only from their default.
  const std::vector<Expected> expected = {
      {panel, SchemeColour, true},       {redPanel, clRed, true},          {box, SchemeColour, false},
      {limeBox, clLime, false},          {navigator, SchemeColour, false}, {trackBar, SchemeColour, false},
      {splitter, SplitterColour, false}, {statusBar, SchemeColour, true},  {edit, clWindow, true},
      {memo, clBtnFace, true},           {pages, clBtnFace, true},         {calendar, clBtnFace, true},
      {button, clBtnFace, false},        {label, SchemeColour, false},     {grid, clWindow, false},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(e.control->Color(), e.colour) << e.control->Name();
    EXPECT_EQ(e.control->DoubleBuffered(), e.doubleBuffered) << e.control->Name();
  }
  // The maker's rules run after the track bar's row and before the splitter's.
  EXPECT_EQ(trackBar->seenScheme, SchemeColour);
  EXPECT_EQ(trackBar->colourAtRule, SchemeColour);
  // Red here and SplitterColour at the end show that the splitter's row ran after its rule.
  EXPECT_EQ(splitter->colourAtRule, clRed);
  EXPECT_EQ(menu->Items()->Count(), 0);
}

TEST_F(ApplicationWorkUnitTest, FormDesignedInAnotherColourKeepsIt) {
  // The form's own colour does not switch the scheme off for its controls: the panel below still
  // has its default colour and is recoloured.
  form->SetColor(clTeal);
  auto* panel = Own<TPanel>(form.get(), "Panel");
  auto* label = Own<TLabel>(form.get(), "Label");
  ApplyColourScheme(form.get());
  EXPECT_EQ(form->Color(), clTeal);
  EXPECT_EQ(panel->Color(), SchemeColour);
  EXPECT_EQ(label->Color(), clTeal);  // labels follow their parent
}

TEST_F(ApplicationWorkUnitTest, RestoreWithoutUsableStoredPlacementKeepsTheBounds) {
  const TRect designed = form->BoundsRect();
  auto restoreKeepsBounds = [&](const char* what) {
    // A position other than poDesigned is set before each call, so the check below shows that the
    // restore sets it even when no bounds are applied.
    form->SetPosition(poDefaultPosOnly);
    RestoreWindowPlacement(ExePath, form.get());
    EXPECT_EQ(form->BoundsRect(), designed) << what;
    EXPECT_EQ(form->Position(), poDesigned) << what;
  };
  restoreKeepsBounds("no key");
  {
    // The stored values build up from block to block. This one leaves y, Height and Width in
    // place, so the missing x alone must stop the restore.
    RegistryStore registry = FormStore();
    registry.WriteInteger("y", 5);
    registry.WriteInteger("Height", 600);
    registry.WriteInteger("Width", 700);
  }
  restoreKeepsBounds("no x");
  {
    // Now x is present and the string replaces the integer y. Height and Width are still stored,
    // but the failed read of y keeps them, and x, from being applied.
    RegistryStore registry = FormStore();
    registry.WriteInteger("x", 7);
    registry.WriteString("y", "5");
  }
  restoreKeepsBounds("y of the wrong type");
}

TEST_F(ApplicationWorkUnitTest, RestoreAppliesWhatWasReadBeforeAMissingValue) {
  {
    RegistryStore registry = FormStore();
    // With Height missing, the position read so far is still applied and the size stays at the
    // designed 500 by 400.
    registry.WriteInteger("x", 33);
    registry.WriteInteger("y", 44);
  }
  RestoreWindowPlacement(ExePath, form.get());
  EXPECT_EQ(form->BoundsRect(), Rect(33, 44, 33 + 500, 44 + 400));
  StorePlacement(70, 60, 420, 510);
  RestoreWindowPlacement(ExePath, form.get());
  EXPECT_EQ(form->BoundsRect(), Rect(70, 60, 70 + 510, 60 + 420));
}

TEST_F(ApplicationWorkUnitTest, RestoreWithAnXButNoYReadsNothing) {
  // Unlike in the test before, the failure comes at y, and the stored x of 33 must not move the
  // form on its own.
  FormStore().WriteInteger("x", 33);
  RestoreWindowPlacement(ExePath, form.get());
  EXPECT_EQ(form->BoundsRect(), Rect(120, 90, 620, 490));
}

TEST_F(ApplicationWorkUnitTest, RestoreAppliesStoredColumnWidthsGridByGrid) {
  auto* longer = Own<TStringGrid>(form.get(), "Longer");
  auto* shorter = Own<TDrawGrid>(form.get(), "Shorter");
  auto* odd = Own<TStringGrid>(form.get(), "Odd");
  auto* data = Own<TDBGrid>(form.get(), "Data");
  // A data grid keeps its widths in column objects, so it starts with three columns of 50 instead
  // of a column count.
  for (int i = 0; i < 3; ++i) data->Columns().Add()->SetWidth(50);
  auto* other = Own<TCustomGrid>(form.get(), "Other");
  other->SetColCount(3);
  auto* after = Own<TStringGrid>(form.get(), "After");
  auto* unstored = Own<TStringGrid>(form.get(), "Unstored");
  // The casts give the list one element type, which the range loop needs to deduce it.
  for (TCustomGrid* g :
       {static_cast<TCustomGrid*>(longer), static_cast<TCustomGrid*>(shorter), static_cast<TCustomGrid*>(odd),
        static_cast<TCustomGrid*>(after), static_cast<TCustomGrid*>(unstored)})
    g->SetColCount(4);
  StorePlacement(10, 20, 300, 400);
  {
    RegistryStore registry = FormStore();
    // Six widths meet four columns, so 50 and 60 are left over and ignored.
    registry.WriteString("GridLonger", "10,20,30,40,50,60");
    // Columns beyond the stored list keep their default width of 64.
    registry.WriteString("GridShorter", "15,25");
    // The empty field, the text and the negative number each leave their column at 64. Zero is a
    // valid width and is applied to the fourth column.
    registry.WriteString("GridOdd", ",abc,-5,0");
    registry.WriteString("GridData", "7,8,9,10");
    registry.WriteString("GridOther", "1,2,3,4,5");  // a grid of another kind visits 30: the 4th fails
    // This grid comes after the one whose fourth width fails, so its widths show that the failure
    // ends only that grid's loop.
    registry.WriteString("GridAfter", "11,12,13,14");
  }
  RestoreWindowPlacement(ExePath, form.get());
  EXPECT_EQ(Widths(longer), (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(Widths(shorter), (std::vector<int>{15, 25, 64, 64}));
  EXPECT_EQ(Widths(odd), (std::vector<int>{64, 64, 64, 0}));
  EXPECT_EQ(Widths(data), (std::vector<int>{7, 8, 9}));
  EXPECT_EQ(Widths(other), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Widths(after), (std::vector<int>{11, 12, 13, 14}));
  EXPECT_EQ(Widths(unstored), (std::vector<int>{64, 64, 64, 64}));
  EXPECT_EQ(form->BoundsRect(), Rect(10, 20, 410, 320));
}

TEST_F(ApplicationWorkUnitTest, GridWidthsWithoutAStoredXAreNotRead) {
  auto* grid = Own<TStringGrid>(form.get(), "Grid");
  // The value name is "Grid" followed by the control's name, hence the doubled word. Without a
  // stored x the grids are not visited either.
  FormStore().WriteString("GridGrid", "5,5,5,5,5");
  RestoreWindowPlacement(ExePath, form.get());
  EXPECT_EQ(Widths(grid), (std::vector<int>(5, 64)));
}

TEST_F(ApplicationWorkUnitTest, SaveWritesBoundsAndColumnWidths) {
  auto* grid = Own<TStringGrid>(form.get(), "Grid");
  grid->SetColCount(3);
  grid->SetColWidths(1, 0);
  auto* data = Own<TDBGrid>(form.get(), "Data");
  data->Columns().Add()->SetWidth(31);
  data->Columns().Add()->SetWidth(32);
  auto* empty = Own<TStringGrid>(form.get(), "Empty");
  empty->SetColCount(0);
  // A grid of this plain kind is not saved, although the restore does read widths for one, as the
  // test above shows.
  Own<TCustomGrid>(form.get(), "Other");
  // The value is stored in advance to show that a grid without columns is skipped and not
  // overwritten with an empty list.
  FormStore().WriteString("GridEmpty", "9,9");
  form->SetBounds(15, 25, 480, 460);

  SaveWindowPlacement(ExePath, form.get());

  RegistryStore registry;
  ASSERT_TRUE(registry.OpenKey(FormKey, false));
  EXPECT_EQ(registry.ReadInteger("y"), 25);
  EXPECT_EQ(registry.ReadInteger("x"), 15);
  EXPECT_EQ(registry.ReadInteger("Height"), 460);
  EXPECT_EQ(registry.ReadInteger("Width"), 480);
  EXPECT_EQ(registry.ReadString("GridGrid"), "64,0,64");
  EXPECT_EQ(registry.ReadString("GridData"), "31,32");
  EXPECT_EQ(registry.ReadString("GridEmpty"), "9,9");  // no columns: the older value stays
  EXPECT_FALSE(registry.ValueExists("GridOther"));

  // What was saved comes back.
  form->SetBounds(0, 0, 300, 300);
  // Bounds and width are moved away from the saved ones first, otherwise the restore could do
  // nothing and still pass. The zero width must come back as zero.
  grid->SetColWidths(1, 64);
  RestoreWindowPlacement(ExePath, form.get());
  EXPECT_EQ(form->BoundsRect(), Rect(15, 25, 495, 485));
  EXPECT_EQ(grid->ColWidths(1), 0);
}

TEST_F(ApplicationWorkUnitTest, SettingsNeedTheFormKeyThatOnlyThePlacementCreates) {
  // Before any placement is saved the write is dropped without an error, and it must not create
  // the form's key as a side effect.
  WriteWindowSetting(ExePath, form.get(), "Name", "value");
  EXPECT_EQ(ReadWindowSetting(ExePath, form.get(), "Name"), "");
  EXPECT_FALSE(RegistryStore().KeyExists(FormKey));

  SaveWindowPlacement(ExePath, form.get());
  EXPECT_EQ(ReadWindowSetting(ExePath, form.get(), "Never written"), "");
  EXPECT_TRUE(RegistryStore().KeyExists(std::string(FormKey) + "\\Setting"));  // made, empty
  // Quotes and backslashes have to survive the trip through the registry file unchanged.
  WriteWindowSetting(ExePath, form.get(), "Name", "value with \"quotes\" and \\ backslash");
  EXPECT_EQ(ReadWindowSetting(ExePath, form.get(), "Name"), "value with \"quotes\" and \\ backslash");
  // Folder, extension and letter case of the program path do not matter, so this reaches the same
  // key. A different base name, as in the next line, does not.
  EXPECT_EQ(ReadWindowSetting("/elsewhere/TESTER.exe", form.get(), "Name"), "value with \"quotes\" and \\ backslash");
  EXPECT_EQ(ReadWindowSetting("/opt/quarnel.d/Renamed.bin", form.get(), "Name"), "");
}

TEST_F(ApplicationWorkUnitTest, SettingOfTheWrongTypeReadsAsEmpty) {
  SaveWindowPlacement(ExePath, form.get());
  RegistryStore registry;
  registry.OpenKey(std::string(FormKey) + "\\Setting", true);
  // The stored integer must read as empty text, neither converted to "5" nor raised as an error.
  registry.WriteInteger("Number", 5);
  EXPECT_EQ(ReadWindowSetting(ExePath, form.get(), "Number"), "");
}

TEST_F(ApplicationWorkUnitTest, StoreThatCannotBeWrittenIsSilentlyIgnored) {
  const std::string blocked = config / "blocked";
  testing_support::WriteFile(blocked, "a file where the store's folder should be");
  // The path names a regular file, so no folder can be created below it. That fails for every
  // user, which removed write permission would not do for root.
  testing_support::ScopedEnv blockedHome("XDG_CONFIG_HOME", blocked);
  SaveWindowPlacement(ExePath, form.get());
  WriteWindowSetting(ExePath, form.get(), "Name", "value");
  EXPECT_EQ(ReadWindowSetting(ExePath, form.get(), "Name"), "");
  RestoreWindowPlacement(ExePath, form.get());
  EXPECT_EQ(form->BoundsRect(), Rect(120, 90, 620, 490));
}

TEST_F(ApplicationWorkUnitTest, ColouredMessageShowsTheKindsTitleInTheColourAndReturnsTheAnswer) {
  std::vector<TDialogInfo> seen;
  // The hook answers in place of a user: No when that button is offered, otherwise OK. It also
  // records what each dialog would show.
  SetDialogHook([&](const TDialogInfo& info) {
    seen.push_back(info);
    return info.Buttons & mbNo ? mrNo : mrOk;
  });
  EXPECT_EQ(ShowColouredMessage("Continue?", TMsgDlgType::mtConfirmation, mbYes | mbNo, SchemeColour), mrNo);
  EXPECT_EQ(ShowColouredMessage("Done", TMsgDlgType::mtInformation, mbOK, clTeal), mrOk);
  // The hook holds a reference to the local vector, so it must be removed before the test returns.
  SetDialogHook(nullptr);
  // This has to be an ASSERT, since the lines below index both entries.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Title, "Confirm");
  EXPECT_EQ(seen[0].Message, "Continue?");
  EXPECT_EQ(seen[0].Colour, SchemeColour);
  EXPECT_EQ(seen[1].Title, "Information");
  EXPECT_EQ(seen[1].Colour, clTeal);
}

}  // namespace
