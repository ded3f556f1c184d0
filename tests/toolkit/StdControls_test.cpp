// The standard controls on a shown form, driven through Qt's input simulation: edits and
// their change events, memo lines, buttons and the error box, check boxes, labels, the
// menu bar and its short cuts, the splitter, the timer, grids, pages and the form's tab chain.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/ComCtrls.h"
#include "toolkit/DBGrids.h"
#include "toolkit/Dialogs.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Grids.h"
#include "toolkit/Menus.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/qt/QtGraphics.h"
#include "toolkit/qt/QtPeer.h"

namespace {

// Drives each control from both sides: Add makes it and, through its parent, its Qt widget; the
// test then sends keys and clicks to the widget from QtFaceOf and compares what the control, its
// handlers and the widget report. Every test has its own form, which stays hidden until Show is
// called, so set-up can come before or after it. Dialogs never open: the hook records them in
// dialogs and answers mrOk, which keeps a modal box from blocking the run. Handlers capture the
// test's locals by reference, so they must not run once the test body has ended.
class StdControlsTest : public testing::Test {
 protected:
  StdControlsTest() {
    form = std::make_unique<TForm>();
    form->SetName("Form");
    form->SetBounds(50, 50, 400, 300);
    SetDialogHook([this](const TDialogInfo& info) {
      dialogs.push_back(info);
      return mrOk;
    });
  }
  ~StdControlsTest() override {
    // The form goes while the hook is still in place, so a dialog raised during its destruction is
    // still caught. Left to the members' own order, dialogs would be destroyed before form. The
    // hook is then removed because it captures this, which is about to dangle.
    form.reset();
    SetDialogHook(nullptr);
  }

  template <class T>
  T* Add(TWinControl* parent, int left, int top, int width, int height) {
    // The form owns the control whatever its parent is, so tests hold plain pointers and delete
    // nothing unless deletion is what they test. Setting the parent comes last because that makes
    // the native peer, which then starts with its final bounds.
    auto* c = new T(form.get());
    c->SetBounds(left, top, width, height);
    c->SetParent(parent);
    return c;
  }
  void Show() {
    form->ShowForm();
    // A failed wait returns from Show only; the test is marked as failed but its body goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(form.get())));
  }

  std::unique_ptr<TForm> form;
  std::vector<TDialogInfo> dialogs;
};

TEST_F(StdControlsTest, EditChangesOnceForEveryRealChangeTypedOrSet) {
  auto* edit = Add<TEdit>(form.get(), 8, 8, 200, 21);
  std::vector<std::string> seen;
  edit->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, edit);
    seen.push_back(edit->Text());
  };
  Show();
  QtFaceOf(edit)->setFocus();
  QTest::keyClicks(QtFaceOf(edit), "ab");
  edit->SetText("set");
  edit->SetText("set");  // the same text: no change
  // Setting the text leaves the cursor at the start, so End must move it behind "set"; Backspace
  // at position 0 would delete nothing and report nothing.
  QTest::keyClick(QtFaceOf(edit), Qt::Key_End);
  QTest::keyClick(QtFaceOf(edit), Qt::Key_Backspace);
  // Two keys give "a" and "ab", the first SetText gives "set", its repeat gives nothing, and
  // Backspace gives "se".
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "set", "se"}));
  EXPECT_EQ(static_cast<QLineEdit*>(QtFaceOf(edit))->text().toStdString(), "se");
  edit->SetText("a text longer than the field is wide, so that only a part of it shows");
  EXPECT_EQ(static_cast<QLineEdit*>(QtFaceOf(edit))->cursorPosition(), 0);  // shown from its start
}

TEST_F(StdControlsTest, EditShowsItsColourAsTheFieldBackground) {
  auto* edit = Add<TEdit>(form.get(), 8, 8, 200, 21);
  EXPECT_EQ(edit->Color(), clWindow);
  edit->SetColor(clYellow);
  // Base is the palette role Qt paints a line edit's field with. Both sides are compared as plain
  // RGB values, since a TColor may also be a system colour.
  EXPECT_EQ(FromQColor(QtFaceOf(edit)->palette().color(QPalette::Base)), ColorToRGB(clYellow));
}

TEST_F(StdControlsTest, MemoLinesCountAsThePlatformsMemoCountsThem) {
  auto* memo = Add<TMemo>(form.get(), 8, 8, 200, 100);
  auto* edit = static_cast<QPlainTextEdit*>(QtFaceOf(memo));
  // A line end closes a line and does not open another. "one\n\ntwo\n\n" has four line ends and so
  // four lines, the second and the fourth empty, while "one\ntwo" has one line end and its
  // unclosed rest counts as the second line.
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  for (const Case& c : std::vector<Case>{{"", {}},
                                         {"one", {"one"}},
                                         {"one\ntwo", {"one", "two"}},
                                         {"one\ntwo\n", {"one", "two"}},
                                         {"one\n\ntwo\n\n", {"one", "", "two", ""}},
                                         {"\n", {""}}}) {
    edit->setPlainText(QString::fromUtf8(c.text));
    EXPECT_EQ(memo->Lines().Count(), static_cast<int>(c.lines.size())) << c.text;
    EXPECT_EQ(memo->Lines().ToVector(), c.lines) << c.text;
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(memo->Lines()[static_cast<int>(i)], c.lines[i]);
    // Reading one past the last line gives an empty string and does not throw.
    EXPECT_EQ(memo->Lines()[static_cast<int>(c.lines.size())], "");
  }
  // The text has no closing line end, so Add has to finish that line first; otherwise "added"
  // would run on from it. The spaces around "second" must survive.
  edit->setPlainText("typed without a line end");
  memo->Lines().Add("added");
  memo->Lines().Add("  second  ");
  EXPECT_EQ(memo->Lines().ToVector(), (std::vector<std::string>{"typed without a line end", "added", "  second  "}));
  memo->Lines().Clear();
  EXPECT_EQ(memo->Lines().Count(), 0);
  memo->Lines().Add("first");
  EXPECT_EQ(memo->Lines().ToVector(), std::vector<std::string>{"first"});
}

// Added lines reach the widget together, soon, without anything reading the memo; a key
// the user types meanwhile lands after them.
TEST_F(StdControlsTest, MemoShowsAddedLinesSoonAndTypingComesAfterThem) {
  auto* memo = Add<TMemo>(form.get(), 8, 8, 200, 100);
  auto* edit = static_cast<QPlainTextEdit*>(QtFaceOf(memo));
  Show();
  memo->Lines().Add("one");
  memo->Lines().Add("two");
  // The condition looks at the widget and not at memo->Lines(), so that the test itself cannot be
  // what brings the lines over. The 5000 milliseconds are only a limit; the wait ends as soon as
  // the text is there.
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit->toPlainText() == "one\ntwo\n"; }, 5000))
      << edit->toPlainText().toStdString();
  memo->Lines().Add("three");
  edit->setFocus();
  // No wait comes between Add and this key, so "three" is still pending when the key arrives and
  // has to be put into the widget before "x".
  QTest::keyClick(edit, Qt::Key_X);
  EXPECT_EQ(edit->toPlainText(), "one\ntwo\nthree\nx");
  memo->Lines().Add("four");
  memo->Lines().Clear();  // drops "four" too
  memo->Lines().Add("five");
  // Waits for the first text of any kind, so a "four" that survived Clear would show up in the
  // exact comparison below.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !edit->toPlainText().isEmpty(); }, 5000));
  EXPECT_EQ(edit->toPlainText(), "five\n");
}

TEST_F(StdControlsTest, MemoWithBothScrollBarsDoesNotWrapAndTabLeavesIt) {
  auto* memo = Add<TMemo>(form.get(), 8, 8, 200, 100);
  auto* next = Add<TEdit>(form.get(), 8, 120, 100, 21);
  memo->SetTabOrder(0);
  next->SetTabOrder(1);
  memo->SetScrollBars(ssBoth);
  memo->SetWordWrap(false);
  auto* edit = static_cast<QPlainTextEdit*>(QtFaceOf(memo));
  EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  Show();
  edit->setFocus();
  // Tab has to move the focus on to the next control; the line count of 0 afterwards shows that no
  // tab character was typed into the memo.
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_TRUE(QtFaceOf(next)->hasFocus());
  EXPECT_EQ(memo->Lines().Count(), 0);
}

TEST_F(StdControlsTest, ButtonClickRunsOnClickAndItsErrorGoesToTheErrorBox) {
  auto* button = Add<TButton>(form.get(), 8, 8, 100, 25);
  button->SetCaption("&Go");
  int clicks = 0;
  // Counts before it throws, so the test can tell a handler that ran and failed from one that
  // never ran.
  button->OnClick = [&](TObject*) {
    ++clicks;
    throw std::runtime_error("the handler failed");
  };
  Show();
  QTest::mouseClick(QtFaceOf(button), Qt::LeftButton);
  QtFaceOf(button)->setFocus();
  QTest::keyClick(QtFaceOf(button), Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].Kind, TMsgDlgType::mtError);
  // The box ends the message with a full stop that the exception's text does not have.
  EXPECT_EQ(dialogs[0].Message, "the handler failed.");
  button->SetEnabled(false);
  QTest::mouseClick(QtFaceOf(button), Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
}

TEST_F(StdControlsTest, CheckBoxTogglesByClickAndBySetting) {
  auto* box = Add<TCheckBox>(form.get(), 8, 8, 120, 17);
  box->SetCaption("Include UI.WXS");
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  Show();
  // Aims near the left edge at half of the 17 pixel height, where the mark is drawn, instead of
  // the widget's centre, which is the default.
  QTest::mouseClick(QtFaceOf(box), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_TRUE(box->Checked());
  box->SetChecked(false);
  box->SetChecked(false);
  EXPECT_FALSE(box->Checked());
  // OnClick runs when the mark changes, from code too: once for the mouse and once for the first
  // SetChecked(false). The second call changes nothing and is not counted.
  EXPECT_EQ(clicks, 2);
  box->SetColor(clTeal);
  EXPECT_EQ(FromQColor(QtFaceOf(box)->palette().color(QPalette::Window)), ColorToRGB(clTeal));
}

TEST_F(StdControlsTest, LabelSizesItselfToItsCaptionAndTakesItsParentsColour) {
  auto* panel = Add<TPanel>(form.get(), 0, 0, 300, 100);
  // Starts at 1 by 1, so the size measured below can only come from the caption.
  auto* label = Add<TLabel>(panel, 8, 8, 1, 1);
  label->SetCaption("A caption");
  const int width = label->Width();
  EXPECT_GT(width, 20);
  EXPECT_GT(label->Height(), 5);
  label->SetCaption("A much longer caption");
  EXPECT_GT(label->Width(), width);
  panel->SetColor(clAqua);
  // The label was never given a colour, so it reports the one its panel has now.
  EXPECT_EQ(label->Color(), clAqua);
  label->SetAutoSize(false);
  label->SetBounds(8, 8, 10, 10);
  label->SetCaption("Fixed");
  EXPECT_EQ(label->Width(), 10);
}

TEST_F(StdControlsTest, MenuBarItemsRunTheirHandlersAndTheClientAreaLiesBelowTheBar) {
  auto* menu = new TMainMenu(form.get());
  auto* file = new TMenuItem(form.get());
  file->SetCaption("&File");
  auto* open = new TMenuItem(form.get());
  open->SetCaption("&Open");
  auto* line = new TMenuItem(form.get());
  // A caption of a single dash makes the item a separator.
  line->SetCaption("-");
  menu->Items()->Add(file);
  file->Add(open);
  file->Add(line);
  int opened = 0;
  open->OnClick = [&](TObject* sender) {
    EXPECT_EQ(sender, open);
    ++opened;
  };
  form->SetMenu(menu);
  auto* top = Add<TPanel>(form.get(), 0, 0, 10, 40);
  top->SetAlign(alTop);
  Show();

  QMenuBar* bar = QtMenuBarOf(form);
  ASSERT_NE(bar, nullptr);
  EXPECT_GT(bar->height(), 0);
  // Top is measured from the top of the form's widget and not from the client area, so a control
  // aligned to the top starts at the bar's height.
  EXPECT_EQ(top->Top(), bar->height());
  EXPECT_EQ(form->ClientHeight(), form->Height() - bar->height());
  EXPECT_TRUE(QtActionOf(line)->isSeparator());

  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(QtActionOf(file)).center());
  QMenu* popup = QtActionOf(file)->menu();
  // The popup must be visible before the next click, which needs the place of an item inside it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 5000));
  QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(QtActionOf(open)).center());
  EXPECT_EQ(opened, 1);
  open->SetEnabled(false);
  EXPECT_FALSE(QtActionOf(open)->isEnabled());
}

// An AutoCheck item turns its mark over before its handler runs; a plain item with a mark
// keeps it when chosen, whatever Qt's checkable action would do by itself.
TEST_F(StdControlsTest, CheckedMenuItemsShowTheirMarkAndAutoCheckTurnsItOver) {
  auto* menu = new TMainMenu(form.get());
  auto* file = new TMenuItem(form.get());
  file->SetCaption("&File");
  auto* toggled = new TMenuItem(form.get());
  toggled->SetCaption("Toggled");
  toggled->SetAutoCheck(true);
  auto* fixed = new TMenuItem(form.get());
  fixed->SetCaption("Fixed");
  fixed->SetChecked(true);
  menu->Items()->Add(file);
  file->Add(toggled);
  file->Add(fixed);
  std::vector<bool> seen;
  toggled->OnClick = [&](TObject*) { seen.push_back(toggled->Checked()); };
  fixed->OnClick = [&](TObject*) { seen.push_back(fixed->Checked()); };
  form->SetMenu(menu);
  Show();

  QMenuBar* bar = QtMenuBarOf(form);
  // Chooses an item as a user does, by opening the File popup and clicking in it. The assertions
  // in here return from the lambda only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
  // test as well. The last wait matters for the next call: a click on the bar while the popup is
  // still open would not open it anew.
  const auto choose = [&](TMenuItem* item) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(QtActionOf(file)).center());
    QMenu* popup = QtActionOf(file)->menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 5000));
    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(QtActionOf(item)).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 5000));
  };
  EXPECT_FALSE(toggled->Checked());
  // An AutoCheck item is checkable even while it has no mark.
  EXPECT_TRUE(QtActionOf(toggled)->isCheckable());
  ASSERT_NO_FATAL_FAILURE(choose(toggled));
  EXPECT_TRUE(toggled->Checked());
  EXPECT_TRUE(QtActionOf(toggled)->isChecked());
  ASSERT_NO_FATAL_FAILURE(choose(toggled));
  EXPECT_FALSE(QtActionOf(toggled)->isChecked());
  // Qt turns a checkable action over when it is triggered, so the mark has to be put back on both
  // the item and its action.
  ASSERT_NO_FATAL_FAILURE(choose(fixed));
  EXPECT_TRUE(fixed->Checked());
  EXPECT_TRUE(QtActionOf(fixed)->isChecked());
  // The handlers see the state after the change: true and false for the two choices of toggled,
  // then true for fixed, which keeps its mark.
  EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
  toggled->Click();
  EXPECT_TRUE(QtActionOf(toggled)->isChecked());
  fixed->SetChecked(false);
  EXPECT_FALSE(QtActionOf(fixed)->isChecked());
  // Without AutoCheck an item's action is checkable only as long as the item has its mark.
  EXPECT_FALSE(QtActionOf(fixed)->isCheckable());
}

TEST_F(StdControlsTest, SplitterResizesTheControlBeforeItWithinTheLimits) {
  auto* top = Add<TPanel>(form.get(), 0, 0, 400, 100);
  top->SetAlign(alTop);
  top->Constraints.MinHeight = 60;
  auto* splitter = new TSplitter(form.get());
  splitter->SetAlign(alTop);
  // Top 100 is the lower edge of the panel above, which is 100 high.
  splitter->SetBounds(0, 100, 400, 6);
  splitter->SetParent(form.get());
  auto* rest = Add<TPanel>(form.get(), 0, 0, 10, 10);
  rest->SetAlign(alClient);
  int moved = 0;
  splitter->OnMoved = [&](TObject*) { ++moved; };
  Show();
  ASSERT_EQ(splitter->ResizedControl(), top);
  // Points are in the splitter's own coordinates; 3 is the middle of its 6 pixels and dy is how
  // far the mouse moves from there.
  auto drag = [&](int dy) {
    QTest::mousePress(QtWidgetOf(splitter), Qt::LeftButton, {}, QPoint(50, 3));
    QTest::mouseMove(QtWidgetOf(splitter), QPoint(50, 3 + dy));
    QTest::mouseRelease(QtWidgetOf(splitter), Qt::LeftButton, {}, QPoint(50, 3));
  };
  drag(30);
  // 100 + 30 gives 130, where the splitter now starts; its 6 pixels put the rest at 136.
  EXPECT_EQ(top->Height(), 130);
  EXPECT_EQ(splitter->Top(), 130);
  EXPECT_EQ(rest->Top(), 136);
  // 130 - 100 would leave 30, which is below MinHeight, so the panel stops at 60.
  drag(-100);
  EXPECT_EQ(top->Height(), 60);  // the control's own minimum
  drag(1000);
  EXPECT_EQ(rest->Height(), splitter->MinSize());  // the space left keeps MinSize
  // One report for each drag, including the two that were cut short by a limit.
  EXPECT_EQ(moved, 3);
}

TEST_F(StdControlsTest, GridColumnsOutsideTheGridFailToBeSetAndReadAsTheDefault) {
  auto* grid = Add<TStringGrid>(form.get(), 0, 0, 300, 100);
  grid->SetColCount(3);
  // A width of 0 is a real value and must not be taken for an unset one. With three columns the
  // valid indexes are 0 to 2, so column 3 below reads as the default of 64 but cannot be set.
  grid->SetColWidths(2, 0);
  EXPECT_EQ(grid->ColWidths(2), 0);
  EXPECT_EQ(grid->ColWidths(3), 64);
  EXPECT_THROW(grid->SetColWidths(3, 10), EInvalidGridOperation);
  grid->SetCells(1, 2, "cell");
  EXPECT_EQ(grid->Cells(1, 2), "cell");
  // The first argument is the column, so 3 is outside although row 0 exists.
  EXPECT_THROW(grid->SetCells(3, 0, "x"), EInvalidGridOperation);

  auto* data = Add<TDBGrid>(form.get(), 0, 0, 300, 100);
  EXPECT_EQ(data->Columns().Count(), 0);
  data->Columns().Add()->SetWidth(40);
  EXPECT_EQ(data->Columns().Items(0)->Width(), 40);
  EXPECT_EQ(data->ColCount(), 1);
  EXPECT_THROW(data->Columns().Items(1), EInvalidGridOperation);
}

TEST_F(StdControlsTest, PageControlShowsItsSheetsBehindTabs) {
  auto* pages = Add<TPageControl>(form.get(), 0, 0, 300, 200);
  auto* first = new TTabSheet(form.get());
  first->SetCaption("First");
  first->SetPageControl(pages);
  auto* second = new TTabSheet(form.get());
  // This sheet joins before it has its caption and the first one after, so both orders have to
  // reach the tabs.
  second->SetPageControl(pages);
  second->SetCaption("Second");
  auto* tabs = static_cast<QTabWidget*>(QtFaceOf(pages));
  ASSERT_EQ(tabs->count(), 2);
  EXPECT_EQ(tabs->tabText(1).toStdString(), "Second");
  pages->SetActivePageIndex(1);
  EXPECT_EQ(tabs->currentWidget(), QtWidgetOf(second));
  // Deleting a sheet takes it out of the page control and removes its tab.
  delete first;
  EXPECT_EQ(pages->PageCount(), 1);
  EXPECT_EQ(tabs->count(), 1);
}

TEST_F(StdControlsTest, TabChainFollowsTabOrderInsideEachContainer) {
  auto* lower = Add<TPanel>(form.get(), 0, 150, 400, 100);
  auto* upper = Add<TPanel>(form.get(), 0, 0, 400, 100);
  lower->SetTabOrder(1);
  upper->SetTabOrder(0);
  // Made before a, just as lower is made before upper, so the order of creation is the reverse of
  // the wanted one and only the tab orders can give the right chain.
  auto* b = Add<TEdit>(upper, 8, 40, 100, 21);
  auto* a = Add<TEdit>(upper, 8, 8, 100, 21);
  auto* c = Add<TButton>(lower, 8, 8, 100, 25);
  a->SetTabOrder(0);
  b->SetTabOrder(1);
  Show();
  QtFaceOf(a)->setFocus();
  // From a the chain goes to b, leaves the upper panel for c in the lower one, and wraps round to
  // a. Each key goes to the widget that has the focus, so every step starts where the last one
  // ended.
  for (TWidgetControl* expected : std::vector<TWidgetControl*>{b, c, a}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), QtFaceOf(expected));
  }
}

TEST_F(StdControlsTest, FormRunsOnDestroyBeforeItsComponentsGo) {
  auto* edit = Add<TEdit>(form.get(), 8, 8, 100, 21);
  edit->SetText("still here");
  std::string seen;
  form->OnDestroy = [&](TObject*) { seen = edit->Text(); };
  // Destroyed here and not in the fixture's destructor, because the handler writes to seen, which
  // must still be alive.
  form.reset();
  EXPECT_EQ(seen, "still here");
}

TEST_F(StdControlsTest, StatusBarTrackBarAndCalendarHoldTheirValues) {
  auto* status = Add<TStatusBar>(form.get(), 0, 0, 100, 19);
  EXPECT_EQ(status->Align(), alBottom);
  auto* track = Add<TTrackBar>(form.get(), 0, 0, 150, 45);
  int changes = 0;
  track->OnChange = [&](TObject*) { ++changes; };
  track->SetRange(0, 20);
  track->SetPosition(7);
  EXPECT_EQ(track->Position(), 7);
  // SetRange leaves the position as it was and reports nothing; only SetPosition counts.
  EXPECT_EQ(changes, 1);
  auto* calendar = Add<TMonthCalendar>(form.get(), 0, 0, 225, 160);
  calendar->SetDate(2024, 2, 29);
  int y = 0, m = 0, d = 0;
  calendar->Date(y, m, d);
  // Packs the date into one number, 2024 * 10000 + 2 * 100 + 29, so a single comparison checks all
  // three parts.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
  status->SetSimpleText("Folder 1 of 2: Foo");
  EXPECT_EQ(status->SimpleText(), "Folder 1 of 2: Foo");
}

TEST_F(StdControlsTest, MenuItemShortCutChoosesTheItemOnlyWhileItIsEnabled) {
  auto* menu = new TMainMenu(form.get());
  auto* file = new TMenuItem(form.get());
  file->SetCaption("&File");
  auto* stop = new TMenuItem(form.get());
  stop->SetCaption("Stop");
  stop->SetShortCut("Esc");
  menu->Items()->Add(file);
  file->Add(stop);
  int chosen = 0;
  stop->OnClick = [&](TObject*) { ++chosen; };
  form->SetMenu(menu);
  auto* edit = Add<TEdit>(form.get(), 8, 8, 100, 21);
  Show();
  // Qt gives short cuts to the active window only, so being exposed is not enough here.
  QtWidgetOf(form)->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidgetOf(form.get())));
  EXPECT_EQ(stop->ShortCut(), "Esc");
  EXPECT_EQ(QtActionOf(stop)->shortcut(), QKeySequence(Qt::Key_Escape));

  QtFaceOf(edit)->setFocus();
  QTest::keyClick(QtFaceOf(edit), Qt::Key_Escape);
  EXPECT_EQ(chosen, 1);
  stop->SetEnabled(false);
  QTest::keyClick(QtFaceOf(edit), Qt::Key_Escape);
  EXPECT_EQ(chosen, 1);
  // Enabled again first, so that only the removed short cut can explain why the count stays at 1.
  stop->SetEnabled(true);
  stop->SetShortCut("");
  QTest::keyClick(QtFaceOf(edit), Qt::Key_Escape);
  EXPECT_EQ(chosen, 1);
}

TEST_F(StdControlsTest, TimerRaisesOnTimerOnlyWhileEnabled) {
  auto* timer = new TTimer(form.get());
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000);
  auto* idle = new TTimer(form.get());
  int ticks = 0, idleTicks = 0;
  timer->OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, timer);
    ++ticks;
  };
  idle->OnTimer = [&](TObject*) { ++idleTicks; };
  idle->SetInterval(5);
  idle->SetEnabled(false);
  timer->SetInterval(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
  // The idle timer has the same interval of 5, so it would have ticked by now if it were running.
  EXPECT_EQ(idleTicks, 0);

  timer->SetEnabled(false);
  const int stoppedAt = ticks;
  // The timers change places: three ticks of this one give the stopped one time to show a stray
  // tick.
  idle->SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return idleTicks >= 3; }, 5000));
  EXPECT_EQ(ticks, stoppedAt);
  // Enabled stays on; the interval of 0 alone keeps it quiet while the other timer ticks three
  // more times.
  idle->SetInterval(0);  // raises nothing
  const int idleStoppedAt = idleTicks;
  timer->SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= stoppedAt + 3; }, 5000));
  EXPECT_EQ(idleTicks, idleStoppedAt);
}

}  // namespace
