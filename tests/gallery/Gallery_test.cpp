// The control gallery offscreen, driven as a user drives it: every box shows the value of
// the control it belongs to, also after a drag with the mouse, and the range bar page lays
// itself out again when the first bar changes its layout.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "components/ziRKnob.h"
#include "components/ziRRangeBar.h"
#include "gallery/GalleryPage.h"
#include "tests/gallery/ControlsOn.h"
#include "toolkit/ComCtrls.h"
#include "toolkit/Forms.h"
#include "toolkit/qt/QtPeer.h"

namespace {

using gallery_test::ControlsOn;

class GalleryTest : public testing::Test {
 protected:
  void SetUp() override {
    form = CreateGalleryWindow();
    form->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(form)));
  }
  void TearDown() override { delete form; }

  TTabSheet* ShowPage(const char* title) {
    std::vector<TPageControl*> tabs = ControlsOn<TPageControl>(form);
    EXPECT_EQ(tabs.size(), 1u);
    if (tabs.size() != 1 || tabs[0]->Name() != "GalleryTabs") return nullptr;
    for (int i = 0; i < tabs[0]->PageCount(); ++i) {
      TTabSheet* page = tabs[0]->Pages(i);
      if (page->Caption() != title) continue;
      tabs[0]->SetActivePageIndex(i);
      EXPECT_TRUE(QTest::qWaitFor([&] { return page->Showing(); }, 5000)) << title;
      return page;
    }
    ADD_FAILURE() << "no page " << title;
    return nullptr;
  }
  template <class T>
  T* Named(TTabSheet* page, const std::string& name) const {
    for (T* control : ControlsOn<T>(page))
      if (control->Name() == name) return control;
    ADD_FAILURE() << "no " << name;
    return nullptr;
  }
  TSpinEdit* Box(TTabSheet* page, const std::string& name) const { return Named<TSpinEdit>(page, name); }

  // The mouse over a control, through its window, as a real pointer moves (p in the
  // control's coordinates).
  QPoint InWindow(TControl* c, QPoint p) const { return QtWidgetOf(c)->mapTo(QtWidgetOf(form), p); }
  QWindow* Window() const { return QtWidgetOf(form)->windowHandle(); }
  void Press(TControl* c, QPoint p) { QTest::mousePress(Window(), Qt::LeftButton, {}, InWindow(c, p)); }
  void Move(TControl* c, QPoint p) { QTest::mouseMove(Window(), InWindow(c, p)); }
  void Release(TControl* c, QPoint p) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, InWindow(c, p)); }
  void Drag(TControl* c, const std::vector<QPoint>& path) {
    Move(c, path.front());
    Press(c, path.front());
    for (std::size_t i = 1; i < path.size(); ++i) Move(c, path[i]);
    Release(c, path.back());
  }

  TForm* form = nullptr;
};

TEST_F(GalleryTest, EachKnobsBoxShowsItsPositionAlsoAfterADrag) {
  TTabSheet* page = ShowPage("Knob");
  ASSERT_NE(page, nullptr);
  const std::vector<TziRKnob*> knobs = ControlsOn<TziRKnob>(page);
  ASSERT_EQ(knobs.size(), 12u);
  for (TziRKnob* knob : knobs) {
    TSpinEdit* box = Box(page, "Position of " + knob->Name());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Value(), knob->Position()) << knob->Name();
  }
  EXPECT_EQ(Named<TziRKnob>(page, "msLine_kgLarge")->Position(), 25);
  EXPECT_EQ(Named<TziRKnob>(page, "msGraphic_kgSmall")->Position(), 75);

  TziRKnob* knob = Named<TziRKnob>(page, "msLine_kgLarge");
  TSpinEdit* box = Box(page, "Position of msLine_kgLarge");
  const QPoint c = QtWidgetOf(knob)->rect().center();
  Drag(knob, {c + QPoint(-30, 30), c + QPoint(0, -35), c + QPoint(35, 10)});
  EXPECT_NE(knob->Position(), 25);
  EXPECT_EQ(box->Value(), knob->Position());
  EXPECT_EQ(Box(page, "Position of msLine_kgSmall")->Value(), 25);  // the other knobs stay

  // A value typed in goes to its knob alone; the box shows what the knob kept.
  box->SetValue(60);
  EXPECT_EQ(knob->Position(), 60);
  box->SetValue(500);
  EXPECT_EQ(knob->Position(), 100);
  EXPECT_EQ(box->Value(), 100);
  EXPECT_EQ(Named<TziRKnob>(page, "msLine_kgSmall")->Position(), 25);
}

class RangeBarPageTest : public GalleryTest {
 protected:
  // The point along a horizontal or vertical bar where the pointer shows the thumb's hint.
  QPoint FindThumb(TziRRangeBar* bar, const std::string& hint) {
    const bool horizontal = bar->LayoutStyle() == etHorizontal;
    const int length = horizontal ? bar->Width() : bar->Height();
    for (int c = 0; c < length; ++c) {
      const QPoint p = horizontal ? QPoint(c, bar->Height() / 2) : QPoint(bar->Width() / 2, c);
      Move(bar, p);
      if (bar->Hint() == hint) return p;
    }
    ADD_FAILURE() << "no " << hint << " on " << bar->Name();
    return {};
  }
  void ExpectBoxesShow(TTabSheet* page, TziRRangeBar* bar) {
    EXPECT_EQ(Box(page, "Thumb A of " + bar->Name())->Value(), bar->ThumbAPosition()) << bar->Name();
    EXPECT_EQ(Box(page, "Thumb B of " + bar->Name())->Value(), bar->ThumbBPosition()) << bar->Name();
  }
};

TEST_F(RangeBarPageTest, ThumbBoxesFollowDragsInBothLayouts) {
  TTabSheet* page = ShowPage("Range bar");
  ASSERT_NE(page, nullptr);
  const std::vector<TziRRangeBar*> bars = ControlsOn<TziRRangeBar>(page);
  ASSERT_EQ(bars.size(), 6u);
  for (TziRRangeBar* bar : bars) ExpectBoxesShow(page, bar);
  EXPECT_EQ(Box(page, "Thumb A of RangeBar3")->Value(), 14);

  TziRRangeBar* horizontal = Named<TziRRangeBar>(page, "RangeBar2");
  const QPoint b = FindThumb(horizontal, "Thumb B");
  Drag(horizontal, {b, b + QPoint(40, 0), b + QPoint(90, 0)});
  EXPECT_GT(horizontal->ThumbBPosition(), 10);
  ExpectBoxesShow(page, horizontal);

  TziRRangeBar* vertical = Named<TziRRangeBar>(page, "RangeBar4");
  const QPoint a = FindThumb(vertical, "Thumb A");
  Drag(vertical, {a, a + QPoint(0, 30), a + QPoint(0, 60)});
  EXPECT_GT(vertical->ThumbAPosition(), 0);
  ExpectBoxesShow(page, vertical);

  // A value typed in goes to its bar; a common setting that corrects the thumbs shows in
  // every bar's boxes.
  Box(page, "Thumb A of RangeBar1")->SetValue(4);
  EXPECT_EQ(Named<TziRRangeBar>(page, "RangeBar1")->ThumbAPosition(), 4);
  Box(page, "Max")->SetValue(5);
  for (TziRRangeBar* bar : bars) ExpectBoxesShow(page, bar);
}

TEST_F(RangeBarPageTest, PageLaysItselfOutAgainWhenTheFirstBarTurns) {
  TTabSheet* page = ShowPage("Range bar");
  ASSERT_NE(page, nullptr);
  auto* layout = Named<TComboBox>(page, "First bar's layout");
  ASSERT_NE(layout, nullptr);
  TziRRangeBar* first = Named<TziRRangeBar>(page, "RangeBar1");

  for (int choice : {1, 0, 1}) {
    layout->SetItemIndex(choice);
    EXPECT_EQ(first->LayoutStyle(), choice == 1 ? etVertical : etHorizontal);
    EXPECT_EQ(first->Width() < first->Height(), choice == 1);
    // The bars, their infos and the controls' panel: none overlaps another, all on the
    // page as the page shows.
    std::vector<TControl*> parts;
    for (TControl* child : page->Controls())
      if (child->Showing()) parts.push_back(child);
    ASSERT_EQ(parts.size(), 13u);  // six bars, six infos, the controls
    const QRect shown = QtWidgetOf(page)->rect();
    auto rect = [](TControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); };
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_TRUE(shown.contains(rect(parts[i]))) << parts[i]->Name();
      EXPECT_EQ(rect(parts[i]), QtWidgetOf(parts[i])->geometry()) << parts[i]->Name();
      for (std::size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_FALSE(rect(parts[i]).intersects(rect(parts[j]))) << parts[i]->Name() << " / " << parts[j]->Name();
    }
    auto* name = Named<TLabel>(page, "Name of RangeBar1");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Caption().rfind(choice == 1 ? "vertical" : "horizontal", 0), 0u) << name->Caption();
  }
}

}  // namespace
