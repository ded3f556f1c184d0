// The controls over their native peers (the Qt backend's here): state set before a peer
// exists reaches it when it is made, the menu bar follows its items' tree after it shows,
// containers take their children with them, and the combo box and spin edit report every
// change of their value.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/ComCtrls.h"
#include "toolkit/ExtCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/Menus.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/qt/QtGraphics.h"
#include "toolkit/qt/QtPeer.h"

namespace {

class NativePeersTest : public testing::Test {
 protected:
  NativePeersTest() { form->SetBounds(60, 60, 420, 320); }
  void Show() {
    form->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(form)));
  }
  std::unique_ptr<TForm> form = std::make_unique<TForm>();
};

TEST_F(NativePeersTest, StateSetBeforeThePeerIsMadeReachesIt) {
  auto* panel = new TPanel(form.get());
  panel->SetBounds(10, 10, 300, 200);
  TFont font;
  font.Height = -15;
  font.Color = clMaroon;
  panel->SetFont(font);
  panel->SetShowHint(true);
  auto* edit = new TEdit(form.get());
  edit->SetBounds(5, 6, 150, 24);
  edit->SetText("set early");
  edit->SetColor(clYellow);
  edit->SetHint("a tip");
  edit->SetReadOnly(true);
  edit->SetEnabled(false);
  EXPECT_FALSE(edit->HasPeer());
  EXPECT_FALSE(panel->HasPeer());

  edit->SetParent(panel);  // the edit's peer, and its parent's, are made now
  ASSERT_TRUE(edit->HasPeer());
  ASSERT_TRUE(panel->HasPeer());
  EXPECT_EQ(QtWidgetOf(panel)->parentWidget(), nullptr);  // the panel has no parent yet
  panel->SetParent(form.get());
  Show();

  auto* field = qobject_cast<QLineEdit*>(QtFaceOf(edit));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text().toStdString(), "set early");
  EXPECT_EQ(field->cursorPosition(), 0);
  EXPECT_TRUE(field->isReadOnly());
  EXPECT_FALSE(field->isEnabled());
  EXPECT_EQ(FromQColor(field->palette().color(QPalette::Base)), ColorToRGB(clYellow));
  EXPECT_EQ(field->toolTip().toStdString(), "a tip");  // shown through the parent's ShowHint
  EXPECT_EQ(field->font().pixelSize(), 15);            // the parent's font
  EXPECT_EQ(FromQColor(field->palette().color(QPalette::Text)), ColorToRGB(clMaroon));
  EXPECT_EQ(QtWidgetOf(edit)->geometry(), QRect(5, 6, 150, 24));
  EXPECT_EQ(QtWidgetOf(edit)->parentWidget(), QtWidgetOf(panel));
  EXPECT_TRUE(edit->Showing());

  panel->SetShowHint(false);
  EXPECT_EQ(field->toolTip().toStdString(), "");
  edit->SetVisible(false);
  EXPECT_FALSE(QtWidgetOf(edit)->isVisible());
}

// Items changed, added and deleted after the bar shows are shown as they are; without its
// main menu the form has no bar and its client area takes the whole height.
TEST_F(NativePeersTest, MenuBarFollowsItsItemsAfterItShows) {
  auto* menu = new TMainMenu(form.get());
  auto* file = new TMenuItem(form.get());
  file->SetCaption("&File");
  auto* open = new TMenuItem(form.get());
  open->SetCaption("&Open");
  menu->Items()->Add(file);
  file->Add(open);
  form->SetMenu(menu);
  Show();
  QMenuBar* bar = QtMenuBarOf(form);
  ASSERT_NE(bar, nullptr);
  QMenu* popup = QtActionOf(file)->menu();
  ASSERT_NE(popup, nullptr);

  open->SetCaption("&Open...");
  open->SetShortCut("Ctrl+O");
  EXPECT_EQ(QtActionOf(open)->text(), "&Open...");
  EXPECT_EQ(QtActionOf(open)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  auto* save = new TMenuItem(form.get());
  save->SetCaption("&Save");
  file->Add(save);
  ASSERT_EQ(popup->actions().size(), 2);
  EXPECT_EQ(popup->actions()[1], QtActionOf(save));
  int saved = 0;
  save->OnClick = [&](TObject*) { ++saved; };
  QtActionOf(save)->trigger();
  EXPECT_EQ(saved, 1);

  delete open;
  EXPECT_EQ(QtActionOf(open), nullptr);
  ASSERT_EQ(popup->actions().size(), 1);
  EXPECT_EQ(popup->actions()[0], QtActionOf(save));

  const int withBar = form->ClientHeight();
  delete menu;
  EXPECT_EQ(QtMenuBarOf(form), nullptr);
  EXPECT_EQ(QtActionOf(save), nullptr);
  EXPECT_EQ(form->ClientHeight(), form->Height());
  EXPECT_GT(form->ClientHeight(), withBar);
}

TEST_F(NativePeersTest, ContainersTakeTheirChildrenAndPageControlsTheirPages) {
  struct Probe : TEdit {
    explicit Probe(bool* gone) : gone_(gone) {}
    ~Probe() override { *gone_ = true; }
    bool* gone_;
  };
  bool childGone = false, pageChildGone = false;
  auto* panel = new TPanel(nullptr);
  panel->SetParent(form.get());
  auto* child = new Probe(&childGone);
  child->SetParent(panel);
  auto* pages = new TPageControl(nullptr);
  pages->SetParent(form.get());
  auto* sheet = new TTabSheet(nullptr);
  sheet->SetCaption("One");
  sheet->SetPageControl(pages);
  auto* onPage = new Probe(&pageChildGone);
  onPage->SetParent(sheet);
  Show();
  QPointer<QWidget> childWidget = QtWidgetOf(child), sheetWidget = QtWidgetOf(sheet);

  delete panel;
  EXPECT_TRUE(childGone);
  EXPECT_TRUE(childWidget.isNull());
  EXPECT_EQ(form->ControlCount(), 1);
  delete pages;
  EXPECT_TRUE(pageChildGone);
  EXPECT_TRUE(sheetWidget.isNull());
  EXPECT_EQ(form->ControlCount(), 0);
}

TEST_F(NativePeersTest, ComboBoxAndSpinEditReportEveryChangeOfTheirValue) {
  auto* combo = new TComboBox(form.get());
  combo->SetParent(form.get());
  auto* spin = new TSpinEdit(form.get());
  spin->SetBounds(0, 40, 80, 22);
  spin->SetParent(form.get());
  std::vector<int> picked, values;
  combo->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, combo);
    picked.push_back(combo->ItemIndex());
  };
  spin->OnChange = [&](TObject*) { values.push_back(spin->Value()); };
  combo->SetItems({"one", "two", "three"});
  EXPECT_EQ(combo->ItemIndex(), 0);  // the first, without a change reported
  EXPECT_TRUE(picked.empty());
  combo->SetItemIndex(2);
  Show();
  QTest::keyClick(QtFaceOf(combo), Qt::Key_Up);  // the user picks the one above
  EXPECT_EQ(picked, (std::vector<int>{2, 1}));
  EXPECT_EQ(combo->Items().size(), 3u);

  spin->SetRange(-5, 5);
  spin->SetValue(3);
  spin->SetValue(9);  // kept within the range
  EXPECT_EQ(spin->Value(), 5);
  spin->SetValue(5);  // no change
  QTest::keyClick(QtFaceOf(spin), Qt::Key_Down);
  EXPECT_EQ(values, (std::vector<int>{3, 5, 4}));
  EXPECT_EQ(spin->MinValue(), -5);
  EXPECT_EQ(spin->MaxValue(), 5);
}

}  // namespace
