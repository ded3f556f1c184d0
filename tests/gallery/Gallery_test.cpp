// The control gallery offscreen, driven as a user drives it: every box shows the value of
// the control it belongs to, also after a drag with the mouse, and the range bar page lays
// itself out again when the first bar changes its layout.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "components/ziRKnob.h"
#include "components/ziRRangeBar.h"
#include "gallery/GalleryPage.h"
#include "toolkit/Forms.h"

namespace {

class GalleryTest : public testing::Test {
 protected:
  void SetUp() override {
    form = CreateGalleryWindow();
    form->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
  }
  void TearDown() override { delete form; }

  QWidget* ShowPage(const char* title) {
    auto* tabs = form->findChild<QTabWidget*>(QStringLiteral("GalleryTabs"));
    QWidget* page = form->findChild<QWidget*>(QString::fromUtf8(title));
    EXPECT_NE(tabs, nullptr);
    EXPECT_NE(page, nullptr);
    if (!tabs || !page) return nullptr;
    tabs->setCurrentWidget(page);
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 5000)) << title;
    return page;
  }
  template <class T>
  T* Named(QWidget* page, const std::string& name) const {
    for (T* control : page->findChildren<T*>())
      if (control->Name() == name) return control;
    ADD_FAILURE() << "no " << name;
    return nullptr;
  }
  static QSpinBox* Box(QWidget* page, const std::string& name) {
    auto* box = page->findChild<QSpinBox*>(QString::fromStdString(name));
    EXPECT_NE(box, nullptr) << name;
    return box;
  }

  // The mouse over a control, through its window, as a real pointer moves (p in the
  // control's coordinates).
  QPoint InWindow(QWidget* w, QPoint p) const { return w->mapTo(form, p); }
  void Press(QWidget* w, QPoint p) { QTest::mousePress(form->windowHandle(), Qt::LeftButton, {}, InWindow(w, p)); }
  void Move(QWidget* w, QPoint p) { QTest::mouseMove(form->windowHandle(), InWindow(w, p)); }
  void Release(QWidget* w, QPoint p) { QTest::mouseRelease(form->windowHandle(), Qt::LeftButton, {}, InWindow(w, p)); }
  void Drag(QWidget* w, const std::vector<QPoint>& path) {
    Move(w, path.front());
    Press(w, path.front());
    for (std::size_t i = 1; i < path.size(); ++i) Move(w, path[i]);
    Release(w, path.back());
  }

  TForm* form = nullptr;
};

TEST_F(GalleryTest, EachKnobsBoxShowsItsPositionAlsoAfterADrag) {
  QWidget* page = ShowPage("Knob");
  ASSERT_NE(page, nullptr);
  const QList<TziRKnob*> knobs = page->findChildren<TziRKnob*>();
  ASSERT_EQ(knobs.size(), 12u);
  for (TziRKnob* knob : knobs) {
    QSpinBox* box = Box(page, "Position of " + knob->Name());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->value(), knob->Position()) << knob->Name();
  }
  EXPECT_EQ(Named<TziRKnob>(page, "msLine_kgLarge")->Position(), 25);
  EXPECT_EQ(Named<TziRKnob>(page, "msGraphic_kgSmall")->Position(), 75);

  TziRKnob* knob = Named<TziRKnob>(page, "msLine_kgLarge");
  QSpinBox* box = Box(page, "Position of msLine_kgLarge");
  const QPoint c = knob->rect().center();
  Drag(knob, {c + QPoint(-30, 30), c + QPoint(0, -35), c + QPoint(35, 10)});
  EXPECT_NE(knob->Position(), 25);
  EXPECT_EQ(box->value(), knob->Position());
  EXPECT_EQ(Box(page, "Position of msLine_kgSmall")->value(), 25);  // the other knobs stay

  // A value typed in goes to its knob alone; the box shows what the knob kept.
  box->setValue(60);
  EXPECT_EQ(knob->Position(), 60);
  box->setValue(500);
  EXPECT_EQ(knob->Position(), 100);
  EXPECT_EQ(box->value(), 100);
  EXPECT_EQ(Named<TziRKnob>(page, "msLine_kgSmall")->Position(), 25);
}

class RangeBarPageTest : public GalleryTest {
 protected:
  // The point along a horizontal or vertical bar where the pointer shows the thumb's hint.
  QPoint FindThumb(TziRRangeBar* bar, const std::string& hint) {
    const bool horizontal = bar->LayoutStyle() == etHorizontal;
    const int length = horizontal ? bar->width() : bar->height();
    for (int c = 0; c < length; ++c) {
      const QPoint p = horizontal ? QPoint(c, bar->height() / 2) : QPoint(bar->width() / 2, c);
      Move(bar, p);
      if (bar->Hint() == hint) return p;
    }
    ADD_FAILURE() << "no " << hint << " on " << bar->Name();
    return {};
  }
  static std::string PartName(QWidget* part) {
    if (auto* bar = dynamic_cast<TziRRangeBar*>(part)) return bar->Name();
    return part->objectName().toStdString();
  }
  void ExpectBoxesShow(QWidget* page, TziRRangeBar* bar) {
    EXPECT_EQ(Box(page, "Thumb A of " + bar->Name())->value(), bar->ThumbAPosition()) << bar->Name();
    EXPECT_EQ(Box(page, "Thumb B of " + bar->Name())->value(), bar->ThumbBPosition()) << bar->Name();
  }
};

TEST_F(RangeBarPageTest, ThumbBoxesFollowDragsInBothLayouts) {
  QWidget* page = ShowPage("Range bar");
  ASSERT_NE(page, nullptr);
  const QList<TziRRangeBar*> bars = page->findChildren<TziRRangeBar*>();
  ASSERT_EQ(bars.size(), 6u);
  for (TziRRangeBar* bar : bars) ExpectBoxesShow(page, bar);
  EXPECT_EQ(Box(page, "Thumb A of RangeBar3")->value(), 14);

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
  Box(page, "Thumb A of RangeBar1")->setValue(4);
  EXPECT_EQ(Named<TziRRangeBar>(page, "RangeBar1")->ThumbAPosition(), 4);
  Box(page, "Max")->setValue(5);
  for (TziRRangeBar* bar : bars) ExpectBoxesShow(page, bar);
}

TEST_F(RangeBarPageTest, PageLaysItselfOutAgainWhenTheFirstBarTurns) {
  QWidget* page = ShowPage("Range bar");
  ASSERT_NE(page, nullptr);
  auto* layout = page->findChild<QComboBox*>(QStringLiteral("First bar's layout"));
  ASSERT_NE(layout, nullptr);
  TziRRangeBar* first = Named<TziRRangeBar>(page, "RangeBar1");

  for (int choice : {1, 0, 1}) {
    layout->setCurrentIndex(choice);
    EXPECT_EQ(first->LayoutStyle(), choice == 1 ? etVertical : etHorizontal);
    EXPECT_EQ(first->width() < first->height(), choice == 1);
    // The bars, their infos and the controls' panel: none overlaps another, all on the page.
    std::vector<QWidget*> parts;
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisible()) parts.push_back(child);
    ASSERT_EQ(parts.size(), 13u);  // six bars, six infos, the controls
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_TRUE(page->rect().contains(parts[i]->geometry())) << PartName(parts[i]);
      for (std::size_t j = i + 1; j < parts.size(); ++j)
        EXPECT_FALSE(parts[i]->geometry().intersects(parts[j]->geometry()))
            << PartName(parts[i]) << " / " << PartName(parts[j]);
    }
    auto* name = page->findChild<QLabel*>(QStringLiteral("Name of RangeBar1"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().startsWith(choice == 1 ? "vertical" : "horizontal")) << name->text().toStdString();
  }
}

}  // namespace
