// The range bar on a shown form: its pixels as painted, presses, drags and hovers through
// Qt's mouse simulation on the window, its property and position rules, the layout swap,
// the colour scheme and its stored form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolTip>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "components/ziRRangeBar.h"
#include "support/ApplicationWorkUnit.h"
#include "toolkit/Forms.h"
#include "toolkit/StoredForms.h"
#include "toolkit/qt/QtGraphics.h"
#include "toolkit/qt/QtPeer.h"

namespace {

// Pixels read back from an image are plain RGB values, so the symbolic button face colour is
// resolved once here. Property checks compare with clBtnFace itself, because the properties return
// it unresolved.
const TColor kFace = ColorToRGB(clBtnFace);
const TColor kMoneyGreen = RGB(192, 220, 192);

// Where a thumb of a default bar (margins 6, track of `extent` pixels, scale 0..max)
// stands: the start margin plus the truncated share of the track.
int ThumbPixel(int position, int extent, int max = 20) {
  // Position 15 on a track of 146 gives 0.75 * 146 = 109.5, cut to 109, so pixel 115. The scale
  // must start at 0 and max must not be 0.
  return 6 + static_cast<int>(std::trunc(static_cast<double>(position) / max * extent));
}

// Every test gets a fresh form with one bar on it, already shown and painted. Coordinates passed
// to the helpers run along the bar, so the same numbers serve both layouts. The mouse helpers send
// events to the form's window and leave it to Qt to find the bar. OnChange calls add up in changes
// until a test or PointAt sets it back to 0.
class RangeBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(nullptr);
    form->SetBounds(40, 40, 420, 320);
    bar = new TziRRangeBar(form);
    bar->SetParent(form);
    bar->SetBounds(20, 20, bar->Width(), bar->Height());
    // The handler also checks the sender, so a call made on behalf of another object fails the
    // test in which it happens.
    bar->OnChange = [this](TObject* sender) {
      EXPECT_EQ(sender, bar);
      ++changes;
    };
    form->ShowForm();
    // Mouse simulation needs an exposed window, and the bar's hit tests need a first paint. A
    // failed ASSERT in SetUp keeps the test body from running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(form)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->PaintCount() > 0; }));
  }
  // Bars are created with the form as owner and left undeleted at the end of a test, so their
  // release rests on this delete.
  void TearDown() override { delete form; }

  // The fixed 32-bit format leaves out alpha, so pixels compare by colour alone and two shots can
  // be compared as whole images.
  QImage Shot() const { return QtWidgetOf(bar)->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  static TColor At(const QImage& image, int x, int y) { return FromQColor(QColor(image.pixel(x, y))); }

  // A point of the bar at coordinate c along it, across its middle.
  QPoint Along(int c) const {
    return bar->LayoutStyle() == etHorizontal ? QPoint(c, bar->Height() / 2) : QPoint(bar->Width() / 2, c);
  }
  QWindow* Window() const { return QtWidgetOf(form)->windowHandle(); }
  // Coordinates may lie outside the bar, even below 0. While a button is down Qt keeps sending
  // moves to the widget that was pressed, which the drag tests use to overshoot the track.
  QPoint InWindow(int c) const { return QtWidgetOf(bar)->mapTo(QtWidgetOf(form), Along(c)); }
  void Press(int c, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(Window(), b, {}, InWindow(c)); }
  void Release(int c, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(Window(), b, {}, InWindow(c)); }
  void Move(int c) { QTest::mouseMove(Window(), InWindow(c)); }
  void Click(int c) {
    Press(c);
    Release(c);
  }
  // Brings the pointer to c and starts counting OnChange there: a press elsewhere than the
  // pointer stands comes with a move to it first, as from a real mouse.
  void PointAt(int c) {
    Move(c);
    changes = 0;
  }
  // The count is reset after the pointer has arrived, so the result covers the press and the
  // release but not the move that led there.
  int ChangesOfClick(int c) {
    PointAt(c);
    Click(c);
    return changes;
  }

  // Sets both thumbs with crossing allowed, whatever the order, and paints, so that the
  // pointer's hit tests see them.
  void Place(int a, int b) {
    // CrossOver stays on afterwards. A test of the crossing rules must switch it off after this
    // call, not before.
    bar->SetCrossOver(true);
    bar->SetThumbAPosition(a);
    bar->SetThumbBPosition(b);
    bar->Repaint();
  }

  TForm* form = nullptr;
  TziRRangeBar* bar = nullptr;
  int changes = 0;
};

// One pixel to check. What names the part of the bar in the failure message, since coordinates
// alone say little.
struct Expected {
  int X, Y;
  TColor Colour;
  const char* What;
};

void ExpectPixels(const QImage& image, const std::vector<Expected>& expected) {
  // EXPECT rather than ASSERT lets the loop go on, so one run reports every wrong pixel and shows
  // the shape of a layout error.
  for (const Expected& e : expected)
    EXPECT_EQ(FromQColor(QColor(image.pixel(e.X, e.Y))), e.Colour) << e.What << " at " << e.X << ", " << e.Y;
}

// The columns of a row (or the rows of a column) that carry the tick colour.
std::set<int> GreyAlong(const QImage& image, bool row, int at) {
  // Thumb edges and part of the frame are clGray too. Callers therefore choose a row or column
  // clear of them, or drop the affected places from the result.
  std::set<int> found;
  const int n = row ? image.width() : image.height();
  for (int i = 0; i < n; ++i)
    if (FromQColor(QColor(row ? image.pixel(i, at) : image.pixel(at, i))) == clGray) found.insert(i);
  return found;
}

// Tick places: start + the rounded share of the track, halves to even, for each value.
std::set<int> TickPlaces(int start, int length, int min, int max, const std::vector<int>& values) {
  // With length 146 and scale 0..20, value 5 falls at 36.5 and rounds to 36, while 15 falls at
  // 109.5 and rounds to 110. Values that share a pixel merge in the set. The difference max - min
  // is int arithmetic and must be neither 0 nor beyond int.
  std::set<int> places;
  for (int v : values)
    places.insert(start + static_cast<int>(std::nearbyint(static_cast<double>(length) / (max - min) * (v - min))));
  return places;
}

// Both ends are included when the step meets them: Range(7, 994, 7) ends with 994, the last
// multiple of 7 below 1000. The step must be positive.
std::vector<int> Range(int from, int to, int step = 1) {
  std::vector<int> v;
  for (int i = from; i <= to; i += step) v.push_back(i);
  return v;
}

// ---- a new bar

TEST_F(RangeBarTest, NewBarHasItsInitialValues) {
  // Other tests count on these values. With Max 20 and a width of 160, for instance, thumb B at 10
  // stands at pixel 80, where several drags begin.
  EXPECT_EQ(bar->Width(), 160);
  EXPECT_EQ(bar->Height(), 30);
  EXPECT_EQ(bar->LayoutStyle(), etHorizontal);
  EXPECT_EQ(bar->TickMarksStyle(), tmOutside);
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), 20);
  EXPECT_EQ(bar->ThumbAPosition(), 0);
  EXPECT_EQ(bar->ThumbBPosition(), 10);
  EXPECT_EQ(bar->ThumbWidth(), 10);
  EXPECT_EQ(bar->Frequency(), 1);
  EXPECT_EQ(bar->NonCrossMin(), 0);
  EXPECT_TRUE(bar->CrossOver());
  EXPECT_FALSE(bar->Push());
  EXPECT_FALSE(bar->ReadOnly());
  EXPECT_EQ(bar->ThumbAColor(), kMoneyGreen);
  EXPECT_EQ(bar->ThumbBColor(), clBtnFace);
  EXPECT_EQ(bar->TicksColor(), clGray);
  EXPECT_EQ(bar->Color(), clBtnFace);
  EXPECT_EQ(bar->GaugeColor(), clSilver);
  EXPECT_EQ(bar->RangeColor(), clWhite);
  EXPECT_TRUE(bar->DoubleBuffered());
  EXPECT_TRUE(bar->ControlStyle() & csOpaque);
}

TEST_F(RangeBarTest, NewBarPaintsTheRangeOnTheGaugeWithinItsMargins) {
  // The track is 160 - 6 - 6 = 148 pixels long. A thumb of width 10 reaches from 5 pixels before
  // its place to 4 after it, which gives columns 1 to 10 for thumb A and 75 to 84 for thumb B.
  const QImage shot = Shot();
  // On a scaled display the grabbed image would be larger than the bar and every coordinate below
  // would miss its target, so the test stops here if the size differs.
  ASSERT_EQ(shot.size(), QSize(160, 30));
  // Thumb A at 0 stands at the left margin (6), thumb B at 10 at 6 + 74 = 80.
  ExpectPixels(shot, {
                         {40, 7, clWhite, "range, first row (top margin 6 + 1)"},
                         {40, 21, clWhite, "range, last row (bottom margin 8)"},
                         {100, 7, clSilver, "gauge beyond thumb B"},
                         {153, 15, clSilver, "gauge, last column (right margin 6)"},
                         {100, 6, clGray, "frame along the top of the gauge"},
                         {155, 15, clWhite, "frame beside the right end of the gauge"},
                         {100, 23, clWhite, "frame below the gauge"},
                         {100, 22, kFace, "background between gauge and frame"},
                         {100, 5, kFace, "background above the gauge"},
                         {157, 15, kFace, "background right of the frame"},
                         {1, 15, clGray, "thumb A, left edge"},
                         {10, 15, clGray, "thumb A, right edge"},
                         {5, 1, clGray, "thumb A, top edge"},
                         {5, 28, clGray, "thumb A, bottom edge"},
                         {2, 15, clWhite, "thumb A, light left side"},
                         {5, 2, clWhite, "thumb A, light top side"},
                         {5, 15, kMoneyGreen, "thumb A, face"},
                         {11, 15, clWhite, "range right of thumb A"},
                         {75, 15, clGray, "thumb B, left edge"},
                         {84, 15, clGray, "thumb B, right edge"},
                         {79, 15, kFace, "thumb B, face"},
                         {85, 15, clSilver, "gauge right of thumb B"},
                     });
  // Outside ticks at 1 .. 19 along the bottom row, which no thumb covers.
  EXPECT_EQ(GreyAlong(shot, true, 29), TickPlaces(6, 148, 0, 20, Range(1, 19)));
}

TEST_F(RangeBarTest, TickStylesAndFrequencies) {
  struct Case {
    TTickmarksStyle Style;
    int Min, Max, Frequency, Row;
    std::vector<int> Values;
  };
  // Ticks stand at multiples of Frequency, not at steps counted from Min, and never on Min or Max
  // themselves. So 3..20 every 4 starts at 4, and 0..21 every 3 stops at 18.
  const std::vector<Case> cases = {
      {tmOutside, 0, 20, 5, 29, {5, 10, 15}},
      {tmOutside, 0, 21, 3, 29, {3, 6, 9, 12, 15, 18}},
      {tmOutside, -10, 10, 5, 29, {-5, 0, 5}},
      {tmOutside, 3, 20, 4, 29, {4, 8, 12, 16}},  // multiples of Frequency strictly between
      {tmOutside, 0, 20, 0, 29, {}},
      {tmNone, 0, 20, 1, 29, {}},
      {tmInside, 0, 20, 5, 19, {5, 10, 15}},      // inside: rows T + 2 .. H - B - 3
      {tmOutside, 0, 200, 1, 29, Range(1, 199)},  // more ticks than pixels
      {tmOutside, 0, 1000, 7, 29, Range(7, 994, 7)},
  };
  // Columns left of 11 hold thumbs and the frame.
  auto beyondThumbs = [](std::set<int> columns) {
    // The cut is applied to the expected places as well as the painted ones. On the dense scales
    // some real ticks fall left of 11 and would otherwise be missing from one side only.
    columns.erase(columns.begin(), columns.lower_bound(11));
    return columns;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.Style << ", " << c.Min << ".." << c.Max << " every "
                                    << c.Frequency);
    // A Min that is not below Max is ignored, and so is a Max that is not above Min. Dropping Min
    // to -100 first lets each case set its own scale whatever the case before it left behind.
    bar->SetMin(-100);
    bar->SetMax(c.Max);
    bar->SetMin(c.Min);
    bar->SetFrequency(c.Frequency);
    bar->SetTickMarksStyle(c.Style);
    Place(c.Min, c.Min);  // both thumbs at the left end, out of the ticks' way
    const QImage shot = Shot();
    EXPECT_EQ(beyondThumbs(GreyAlong(shot, true, c.Row)), beyondThumbs(TickPlaces(6, 148, c.Min, c.Max, c.Values)));
    if (c.Style == tmInside) {
      // With top margin 6, bottom margin 8 and height 30, an inside tick runs from row 8 to row
      // 19. Row 20 must be free of it, and so must row 29, where outside ticks go.
      for (int x : TickPlaces(6, 148, c.Min, c.Max, c.Values)) {
        EXPECT_EQ(At(shot, x, 8), clGray) << "inside tick starts at T + 2";
        EXPECT_NE(At(shot, x, 20), clGray) << "inside tick ends before H - B - 2";
        EXPECT_NE(At(shot, x, 29), clGray) << "no outside tick";
      }
    }
  }
}

TEST_F(RangeBarTest, AScaleDenserThanThePixelsTicksEveryColumn) {
  // The scale holds about 4.3 billion values on 148 pixels, some 29 million to a pixel. Stepping
  // through the values one by one would not finish in useful time.
  bar->SetMin(INT_MIN);
  bar->SetMax(INT_MAX);
  Place(INT_MIN, INT_MIN);
  std::set<int> expected;
  // The expected columns are listed directly because TickPlaces cannot take this scale: its max -
  // min would overflow int. Column 154 is 6 + 148, where the values just below Max round to.
  for (int x = 6; x <= 154; ++x) expected.insert(x);
  std::set<int> grey = GreyAlong(Shot(), true, 29);
  EXPECT_EQ(grey, expected);
}

TEST_F(RangeBarTest, VerticalBarPaintsAlongItsHeightWithTicksOnTheLeft) {
  bar->SetLayoutStyle(etVertical);
  ASSERT_EQ(bar->Width(), 30);
  ASSERT_EQ(bar->Height(), 160);
  const QImage shot = Shot();
  // Track 160 - 6 - 8 = 146: thumb A at 6, thumb B at 6 + 73 = 79.
  ExpectPixels(shot, {
                         {15, 1, clGray, "thumb A, top edge"},
                         {15, 6, kMoneyGreen, "thumb A, face"},
                         {1, 6, clGray, "thumb A, left edge"},
                         {28, 6, clGray, "thumb A, right edge"},
                         {15, 40, clWhite, "range between the thumbs"},
                         {15, 79, kFace, "thumb B, face"},
                         {15, 100, clSilver, "gauge beyond thumb B"},
                         {15, 151, clSilver, "gauge, last row"},
                         {15, 153, clWhite, "frame below the gauge"},
                         {25, 100, clWhite, "frame right of the gauge"},
                         {6, 100, clGray, "frame left of the gauge"},
                     });
  // Column 0 plays the part that row 29 has on a horizontal bar: the thumbs begin at column 1, so
  // only ticks can be grey there.
  EXPECT_EQ(GreyAlong(shot, false, 0), TickPlaces(6, 146, 0, 20, Range(1, 19)));
  const int y13 = 6 + 95;  // 146 / 20 * 13 = 94.9
  EXPECT_EQ(At(shot, 2, y13), clGray) << "outside ticks are three pixels long";
  EXPECT_EQ(At(shot, 3, y13), kFace);
}

// ---- property writes

TEST_F(RangeBarTest, WritesThatAreIgnoredOrCorrected) {
  struct Case {
    const char* What;
    std::function<void()> Write;
    std::function<int()> Read;
    int Expected;
  };
  // Two kinds of answer are mixed here. A bad Max, Min or ThumbWidth is dropped and the old value
  // stays, while NonCrossMin, Frequency and the thumb positions are moved to the nearest value
  // allowed.
  const std::vector<Case> cases = {
      {"Max = Min", [&] { bar->SetMax(0); }, [&] { return bar->Max(); }, 20},
      {"Max below Min", [&] { bar->SetMax(-5); }, [&] { return bar->Max(); }, 20},
      {"Min = Max", [&] { bar->SetMin(20); }, [&] { return bar->Min(); }, 0},
      {"Min above Max", [&] { bar->SetMin(30); }, [&] { return bar->Min(); }, 0},
      {"ThumbWidth 1", [&] { bar->SetThumbWidth(1); }, [&] { return bar->ThumbWidth(); }, 10},
      {"ThumbWidth 0", [&] { bar->SetThumbWidth(0); }, [&] { return bar->ThumbWidth(); }, 10},
      {"ThumbWidth -4", [&] { bar->SetThumbWidth(-4); }, [&] { return bar->ThumbWidth(); }, 10},
      {"NonCrossMin -3", [&] { bar->SetNonCrossMin(-3); }, [&] { return bar->NonCrossMin(); }, 0},
      {"NonCrossMin 50", [&] { bar->SetNonCrossMin(50); }, [&] { return bar->NonCrossMin(); }, 20},
      {"Frequency -2", [&] { bar->SetFrequency(-2); }, [&] { return bar->Frequency(); }, 0},
      {"ThumbAPosition 25", [&] { bar->SetThumbAPosition(25); }, [&] { return bar->ThumbAPosition(); }, 20},
      {"ThumbBPosition -5", [&] { bar->SetThumbBPosition(-5); }, [&] { return bar->ThumbBPosition(); }, 0},
  };
  for (const Case& c : cases) {
    // A new bar for each case keeps one write from changing the start values of the next. The
    // lambdas look up the fixture's bar when they are called, so they reach the new one.
    delete bar;
    bar = new TziRRangeBar(form);
    c.Write();
    EXPECT_EQ(c.Read(), c.Expected) << c.What;
  }
}

TEST_F(RangeBarTest, ThumbWidthElevenPaintsAsTen) {
  const QImage ten = Shot();
  bar->SetThumbWidth(11);
  // The odd width is kept as written. Only the painting works with half of it, and 11 / 2 in whole
  // numbers is 5, just as for 10.
  EXPECT_EQ(bar->ThumbWidth(), 11);
  EXPECT_EQ(Shot(), ten) << "h = 5 either way: the same margins and thumbs";
  // Half of 14 is 7, and the margins grow with it: 7 + 1 = 8 at the top and 7 + 3 = 10 at the
  // bottom, against 6 and 8 for width 10. The gauge's last row is then 30 - 10 - 1 = 19.
  bar->SetThumbWidth(14);
  const QImage fourteen = Shot();
  EXPECT_EQ(At(fourteen, 100, 8), clGray) << "top margin 8: the frame's top row";
  EXPECT_EQ(At(fourteen, 100, 19), clSilver) << "bottom margin 10: the gauge's last row";
  EXPECT_EQ(At(fourteen, 100, 20), kFace) << "bottom margin 10: background below the gauge";
}

TEST_F(RangeBarTest, MaxBelowAThumbLeavesItBeyondTheTrackUntilItsNextWrite) {
  // Lowering Max leaves stored positions alone; they are limited only when written. Thumb B at 10
  // on a scale of 8 works out to 10 / 8 * 148 = 185 pixels along a track of 148.
  bar->SetMax(8);
  EXPECT_EQ(bar->ThumbBPosition(), 10);
  const QImage shot = Shot();
  // Thumb B would stand at 6 + 185: off the bar; the range fills the whole track.
  EXPECT_EQ(At(shot, 80, 15), clWhite);
  EXPECT_EQ(At(shot, 150, 15), clWhite);
  bar->SetThumbBPosition(9);
  EXPECT_EQ(bar->ThumbBPosition(), 8);
}

// ---- position writes with the crossing and push rules

TEST_F(RangeBarTest, CrossingAndPushRules) {
  enum Thumb { kA, kB };
  struct Case {
    bool Push;
    int NonCrossMin, StartA, StartB;
    Thumb Written;
    int Value, A, B;
  };
  // Without Push, a write that would leave the thumbs closer than NonCrossMin is dropped. With
  // Push, the other thumb gives way: A = 12 with a gap of 2 sends B to 14. If the pushed thumb
  // arrives at the end of the scale, the outcome depends on where the thumbs started, so both
  // kinds of start are listed.
  const std::vector<Case> cases = {
      {false, 2, 5, 10, kA, 8, 8, 10},
      {false, 2, 5, 10, kA, 9, 5, 10},  // dropped, not stopped at 8
      {false, 2, 5, 10, kB, 7, 5, 7},
      {false, 2, 5, 10, kB, 6, 5, 10},
      {true, 2, 5, 10, kA, 12, 12, 14},
      {true, 2, 5, 19, kA, 18, 5, 20},  // B reaches Max: A keeps its place
      {true, 2, 5, 10, kB, 4, 2, 4},
      {true, 2, 5, 10, kB, 1, 0, 10},  // A reaches Min: B keeps its place
      // Thumbs already closer than NonCrossMin (or crossed): one exchange, never a loop.
      {true, 2, 10, 5, kA, 7, 7, 9},
      {true, 2, 10, 5, kB, 11, 9, 11},
      {true, 2, 19, 18, kA, 18, 18, 20},
      {true, 2, 1, 0, kB, 1, 0, 2},
      {true, 3, 6, 5, kA, 3, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.Push ? "push" : "no push") << ", A " << c.StartA << ", B " << c.StartB << ": "
                                    << (c.Written == kA ? "A = " : "B = ") << c.Value);
    // The order matters. Place stores the start positions with crossing allowed, and CrossOver
    // goes off last, so even a start that breaks the gap, such as A 10 and B 5, is in force when
    // the write comes.
    Place(c.StartA, c.StartB);
    bar->SetNonCrossMin(c.NonCrossMin);
    bar->SetPush(c.Push);
    bar->SetCrossOver(false);
    if (c.Written == kA)
      bar->SetThumbAPosition(c.Value);
    else
      bar->SetThumbBPosition(c.Value);
    EXPECT_EQ(bar->ThumbAPosition(), c.A);
    EXPECT_EQ(bar->ThumbBPosition(), c.B);
  }
  EXPECT_EQ(changes, 0) << "property writes never call OnChange";
}

TEST_F(RangeBarTest, AnExchangeWithNoRoomForTheGapIsDropped) {
  Place(10, 5);
  // The gap of 20 is accepted while the scale is still 0..20. Raising Min to 5 afterwards leaves a
  // scale only 15 long, on which no two positions are 20 apart.
  bar->SetNonCrossMin(20);
  bar->SetMin(5);  // later Min writes do not check NonCrossMin again
  bar->SetPush(true);
  bar->SetCrossOver(false);
  // A at 7 would need B at 27, above Max 20. B at 20 would need A at 0, below Min 5. With no pair
  // that fits, both thumbs keep their places.
  bar->SetThumbAPosition(7);
  EXPECT_EQ(bar->ThumbAPosition(), 10);
  EXPECT_EQ(bar->ThumbBPosition(), 5);
}

// ---- the crossed range

TEST_F(RangeBarTest, DraggingThumbAPastThumbBFillsTheTwoOuterPieces) {
  struct Case {
    TLayoutStyle Layout;
    int Extent, Across;
  };
  for (const Case& c : {Case{etHorizontal, 148, 15}, Case{etVertical, 146, 15}}) {
    SCOPED_TRACE(c.Layout == etHorizontal ? "horizontal" : "vertical");
    bar->SetLayoutStyle(c.Layout);
    Place(0, 10);
    // Horizontally the thumbs stand at 117 and 80, vertically at 115 and 79.
    const int pA = ThumbPixel(15, c.Extent), pB = ThumbPixel(10, c.Extent);
    auto pixel = [&](const QImage& shot, int along) {
      return c.Layout == etHorizontal ? At(shot, along, c.Across) : At(shot, c.Across, along);
    };
    // The three samples keep clear of the thumbs, which reach at most 5 pixels from their places.
    // Horizontally they are 98, 129 and 50.
    const int between = (pB + pA) / 2, beyondA = pA + 12, beforeB = pB - 30;
    QImage before = Shot();
    EXPECT_EQ(pixel(before, between), clSilver);
    EXPECT_EQ(pixel(before, beyondA), clSilver);
    EXPECT_EQ(pixel(before, beforeB), clWhite);

    Press(6);
    // One pixel beyond the computed place makes up for the share cut off there. Vertically 110 of
    // 146 pixels is 15.07, whereas 109 would be 14.93 and would reach 15 only by rounding up.
    Move(pA + 1);
    Release(pA + 1);
    ASSERT_EQ(bar->ThumbAPosition(), 15);
    ASSERT_EQ(bar->ThumbBPosition(), 10);
    QImage after = Shot();
    EXPECT_EQ(pixel(after, between), clSilver) << "between the thumbs: not in the range";
    EXPECT_EQ(pixel(after, beyondA), clWhite) << "from thumb A to the end of the track";
    EXPECT_EQ(pixel(after, beforeB), clWhite) << "from the start of the track to thumb B";
  }
}

// ---- presses, drags and paging

TEST_F(RangeBarTest, DragMovesAThumbByPixelToValueFromThePress) {
  PointAt(80);
  Press(80);  // thumb B
  // The value follows from the distance to the press, not to the last move: 117 - 80 = 37 pixels
  // is 5 of 20, so 10 becomes 15. That is why 43 gives exactly 5 right after the overshoot to 300.
  // The move to 300 leaves the value at 20 and still counts as a change.
  for (auto [to, expected] : {std::pair{117, 15}, {154, 20}, {300, 20}, {43, 5}, {-200, 0}}) {
    Move(to);
    EXPECT_EQ(bar->ThumbBPosition(), expected) << "moved to " << to;
  }
  EXPECT_EQ(bar->ThumbAPosition(), 0);
  EXPECT_EQ(changes, 5) << "OnChange on every move";
  Release(-200);
  EXPECT_EQ(changes, 5) << "none on release";
  Move(117);
  EXPECT_EQ(bar->ThumbBPosition(), 0) << "the drag ended with the release";
}

TEST_F(RangeBarTest, PushLetsTheRangeBeDraggedWhole) {
  Press(40);
  Move(77);
  Release(77);
  EXPECT_EQ(bar->ThumbAPosition(), 0) << "without Push a press between the thumbs does nothing";
  EXPECT_EQ(bar->ThumbBPosition(), 10);

  bar->SetPush(true);
  Press(40);
  Move(77);  // 37 pixels = 5
  EXPECT_EQ(bar->ThumbAPosition(), 5);
  EXPECT_EQ(bar->ThumbBPosition(), 15);
  // The pointer is now 160 pixels from the press, more than the whole track. Each thumb is limited
  // on its own, so the range shrinks to nothing instead of keeping its length of 10.
  Move(200);  // each thumb stops at Max
  EXPECT_EQ(bar->ThumbAPosition(), 20);
  EXPECT_EQ(bar->ThumbBPosition(), 20);
  Release(200);
}

TEST_F(RangeBarTest, PressWhereTheThumbsOverlapTakesThumbA) {
  // Both thumbs cover the same pixels around 80, so the press has to choose one. Moving on by 37
  // pixels shows which, as only that thumb goes to 15.
  Place(10, 10);
  Press(80);
  Move(117);
  Release(117);
  EXPECT_EQ(bar->ThumbAPosition(), 15);
  EXPECT_EQ(bar->ThumbBPosition(), 10);
}

TEST_F(RangeBarTest, PressBesideThumbsOnOnePixelPagesNeither) {
  // Neither thumb is the nearer one when both share a pixel, so presses on either side leave the
  // values alone and OnChange silent.
  Place(10, 10);
  EXPECT_EQ(ChangesOfClick(30), 0);
  EXPECT_EQ(ChangesOfClick(140), 0);
  EXPECT_EQ(bar->ThumbAPosition(), 10);
  EXPECT_EQ(bar->ThumbBPosition(), 10);
}

TEST_F(RangeBarTest, PagingMovesTheNearerThumbAwayByATenthOfTheScale) {
  struct Case {
    int Max, StartA, StartB, At, A, B;
  };
  // The step is a tenth of the scale, with halves rounded to even: 2 for a scale of 20, 2 for both
  // 25 and 15, and 0 for 5. The thumb on the pressed side moves outwards, whichever of the two it
  // is.
  const std::vector<Case> cases = {
      {20, 5, 10, 20, 3, 10},   // before thumb A
      {20, 5, 10, 120, 5, 12},  // after thumb B
      {20, 15, 5, 20, 15, 3},   // crossed: before thumb B
      {20, 15, 5, 140, 17, 5},  // crossed: after thumb A
      {25, 5, 10, 10, 3, 10},   // 2.5 rounds to 2
      {15, 5, 10, 10, 3, 10},   // 1.5 rounds to 2
      {5, 1, 4, 10, 1, 4},      // 0.5 rounds to 0: nothing moves, OnChange still comes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "Max " << c.Max << ", A " << c.StartA << ", B " << c.StartB << ", press at "
                                    << c.At);
    bar->SetMax(c.Max);
    Place(c.StartA, c.StartB);
    EXPECT_EQ(ChangesOfClick(c.At), 1);
    EXPECT_EQ(bar->ThumbAPosition(), c.A);
    EXPECT_EQ(bar->ThumbBPosition(), c.B);
  }
}

TEST_F(RangeBarTest, DoubleClickPagesTwice) {
  Place(5, 10);
  int downs = 0;
  bar->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  PointAt(20);
  // Both presses of the double click page: thumb A goes from 5 to 3 and then to 1. At 3 it covers
  // pixels 23 to 32, so the second press at 20 is still in front of it.
  QTest::mouseDClick(Window(), Qt::LeftButton, {}, InWindow(20));
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(bar->ThumbAPosition(), 1);
  EXPECT_EQ(changes, 2);
}

TEST_F(RangeBarTest, AnyButtonPresses) {
  Place(5, 10);
  // The left click takes thumb B from 10 to 12 and the right one from 12 to 14, so the final value
  // proves that both buttons paged.
  Click(120);
  Press(120, Qt::RightButton);
  Release(120, Qt::RightButton);
  EXPECT_EQ(bar->ThumbBPosition(), 14);
}

TEST_F(RangeBarTest, ReadOnlyNeitherDragsNorPagesButStillReportsMovesAndHints) {
  bar->SetReadOnly(true);
  bar->SetShowHint(true);
  bar->SetRangeHint("range");
  int downs = 0;
  bar->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
  PointAt(6);
  Press(6);
  Move(60);
  Release(60);
  // OnChange comes with the move although no thumb has moved, so a handler cannot take the call as
  // proof of a new value.
  EXPECT_EQ(changes, 1) << "the move";
  EXPECT_EQ(bar->Hint(), "range");
  EXPECT_EQ(ChangesOfClick(120), 0) << "no paging";
  EXPECT_EQ(bar->ThumbAPosition(), 0);
  EXPECT_EQ(bar->ThumbBPosition(), 10);
  EXPECT_EQ(downs, 2);
}

TEST_F(RangeBarTest, ATrackOfNoExtentDoesNotDrag) {
  // Both end margins are 6, so a width of 12 leaves 0 pixels of track. Turning pixels into values
  // would divide by that length; the drag has to leave the thumb alone, yet OnChange still comes
  // for both moves.
  bar->SetBounds(bar->Left(), bar->Top(), 12, 30);  // 2 * 5 + 2: the track has no length
  Place(10, 20);                                    // both thumbs stand at the start margin
  PointAt(6);
  Press(6);
  Move(11);
  Move(0);
  Release(0);
  EXPECT_EQ(bar->ThumbAPosition(), 10);
  EXPECT_EQ(changes, 2);
}

// ---- hints

TEST_F(RangeBarTest, HintFollowsThePointerAndShowsAtTheTopLeftCorner) {
  bar->SetShowHint(true);
  bar->SetRangeHint("range");
  bar->SetThumbAHint("thumb A");
  bar->SetThumbBHint("thumb B");
  Place(15, 10);  // thumb A at 117, away from the corner
  Move(40);
  EXPECT_EQ(bar->Hint(), "range");
  Move(117);
  EXPECT_EQ(bar->Hint(), "thumb A");
  // The tip appears only after a delay, so the test waits for it instead of looking at once.
  ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
  EXPECT_EQ(QToolTip::text(), "thumb A");
  QWidget* tip = nullptr;
  // Qt offers no public access to the tip's widget, so it is found among the top-level windows by
  // its class name.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
  ASSERT_NE(tip, nullptr);
  // Thumb A is at 117, over 100 pixels from the corner point, so a tolerance of 30 still tells a
  // tip at the corner from one at the pointer.
  const QPoint corner = QtWidgetOf(bar)->mapToGlobal(QPoint(12, 12));
  EXPECT_LT(std::abs(tip->x() - corner.x()), 30) << "near client point (12, 12), not at the pointer";

  // Moving within thumb A again changes nothing: the tip is neither cancelled nor shown anew.
  const int cancels = Application->HintCancelCount();
  Move(119);
  EXPECT_EQ(bar->Hint(), "thumb A");
  EXPECT_EQ(Application->HintCancelCount(), cancels) << "the tip was cancelled";
  EXPECT_TRUE(QToolTip::isVisible());
  Move(80);
  EXPECT_EQ(bar->Hint(), "thumb B");
}

// ---- layout

TEST_F(RangeBarTest, LayoutStyleSwapsALiveBarsSizeAndRecreatesItsWindow) {
  const int recreated = bar->RecreateCount();
  bar->SetLayoutStyle(etVertical);
  EXPECT_EQ(bar->Width(), 30);
  EXPECT_EQ(bar->Height(), 160);
  EXPECT_EQ(bar->RecreateCount(), recreated + 1);
  EXPECT_EQ(bar->ThumbBPosition(), 10) << "values survive";
  bar->SetLayoutStyle(etVertical);
  EXPECT_EQ(bar->RecreateCount(), recreated + 1) << "the same value is ignored";

  // Between these two calls the bar is marked as being updated, and the new layout style must then
  // neither swap width and height nor recreate the window.
  bar->SetComponentState(csUpdating, true);
  bar->SetLayoutStyle(etHorizontal);
  bar->SetComponentState(csUpdating, false);
  EXPECT_EQ(bar->Width(), 30) << "inside an update the size stays";
  EXPECT_EQ(bar->RecreateCount(), recreated + 1);
}

// ---- repaints

TEST_F(RangeBarTest, WritingTheCurrentValueDoesNotRepaint) {
  // A second bar on the same window: once it has painted, any pending paint of the first
  // has happened too.
  auto* probe = new TziRRangeBar(form);
  probe->SetParent(form);
  probe->SetBounds(20, 100, 160, 30);
  auto settle = [&] {
    // The count is read before Invalidate, so the wait ends only with a paint that this call asked
    // for.
    const int before = probe->PaintCount();
    probe->Invalidate();
    return QTest::qWaitFor([&] { return probe->PaintCount() > before; });
  };
  ASSERT_TRUE(settle());
  // Counting starts after a first settle, so that paints still pending from the setup are not
  // blamed on the writes below.
  const int paints = bar->PaintCount();
  bar->SetMax(20);
  bar->SetMin(0);
  bar->SetThumbAColor(bar->ThumbAColor());
  bar->SetThumbBColor(bar->ThumbBColor());
  bar->SetThumbWidth(10);
  bar->SetTicksColor(bar->TicksColor());
  bar->SetColor(bar->Color());
  bar->SetGaugeColor(bar->GaugeColor());
  bar->SetRangeColor(bar->RangeColor());
  bar->SetThumbAPosition(0);
  bar->SetThumbBPosition(10);
  // This hint is a new value, unlike its neighbours, but hints are not part of the picture, so it
  // must not cause a paint either.
  bar->SetThumbAHint("a");
  bar->SetLayoutStyle(etHorizontal);
  bar->SetTickMarksStyle(tmOutside);
  bar->SetCrossOver(true);
  bar->SetPush(false);
  bar->SetReadOnly(false);
  bar->SetNonCrossMin(0);
  bar->SetFrequency(1);
  bar->SetMax(-1);  // ignored
  ASSERT_TRUE(settle());
  EXPECT_EQ(bar->PaintCount(), paints);

  // Without a write that does repaint, the check above could also pass because paints were never
  // noticed.
  bar->SetGaugeColor(clAqua);
  ASSERT_TRUE(settle());
  EXPECT_GT(bar->PaintCount(), paints) << "a change does repaint";
}

// ---- colour scheme

TEST_F(RangeBarTest, ColourSchemeRecoloursAButtonFaceBarOnly) {
  // This bar has the form as owner but no parent, so the scheme has to reach it through ownership
  // rather than through the controls placed on the form.
  auto* silver = new TziRRangeBar(form);
  silver->SetColor(clSilver);
  // Double buffering is on in a new bar. It is switched off on both so that the scheme can be seen
  // turning it on, even where it leaves the colour alone.
  silver->SetDoubleBuffered(false);
  bar->SetDoubleBuffered(false);
  ApplyColourScheme(form);
  EXPECT_TRUE(bar->DoubleBuffered());
  EXPECT_EQ(bar->Color(), TColor(0xDACCC6));
  EXPECT_EQ(bar->ThumbBColor(), clBtnFace) << "only Color takes the scheme colour";
  EXPECT_EQ(At(Shot(), 100, 5), TColor(0xDACCC6));
  EXPECT_TRUE(silver->DoubleBuffered());
  EXPECT_EQ(silver->Color(), clSilver);
}

// ---- stored form

TEST_F(RangeBarTest, StoredFormKeepsThePublishedOrderAndReadsBack) {
  bar->SetMax(50);
  bar->SetMin(-5);
  Place(30, 7);
  bar->SetThumbAHint("it's A");
  bar->SetTickMarksStyle(tmInside);
  // CrossOver goes off only after the crossed positions 30 and 7 are set. Reading back meets the
  // same order, since both positions are stored ahead of CrossOver and are restored while crossing
  // is still allowed.
  bar->SetCrossOver(false);
  bar->SetNonCrossMin(4);
  bar->SetFrequency(5);
  bar->SetGaugeColor(0x123456);
  bar->SetAnchors(TAnchors(akLeft | akRight));
  bar->SetShowHint(true);
  bar->SetHint("over the bar");
  const std::string text = WriteComponentText(bar);
  std::vector<std::string> names;
  std::size_t at = 0;
  // Each property is a line indented by two spaces, and its name ends at the next space. Adding 3
  // skips the line break and the indent.
  while ((at = text.find("\n  ", at)) != std::string::npos) {
    at += 3;
    names.push_back(text.substr(at, text.find(' ', at) - at));
  }
  // Max must come before Min and both before the positions, because each write is checked against
  // what has been read so far. Push and ReadOnly were never written here, so properties at their
  // initial values are stored as well.
  const std::vector<std::string> order = {
      "Left",       "Top",         "Width",       "Height",         "Max",
      "Min",        "ThumbAColor", "ThumbBColor", "ThumbWidth",     "TicksColor",
      "Color",      "GaugeColor",  "RangeColor",  "ThumbAPosition", "ThumbBPosition",
      "ThumbAHint", "ThumbBHint",  "RangeHint",   "LayoutStyle",    "TickMarksStyle",
      "CrossOver",  "Push",        "ReadOnly",    "NonCrossMin",    "Frequency",
      "Anchors",    "ShowHint",    "Hint"};
  EXPECT_EQ(names, order);

  auto* read = new TziRRangeBar(form);
  ReadComponentText(text, read);
  EXPECT_EQ(read->Max(), 50);
  EXPECT_EQ(read->Min(), -5);
  EXPECT_EQ(read->ThumbAPosition(), 30);
  EXPECT_EQ(read->ThumbBPosition(), 7);
  EXPECT_EQ(read->ThumbAHint(), "it's A");
  EXPECT_EQ(read->GaugeColor(), 0x123456u);
  EXPECT_EQ(read->Anchors(), TAnchors(akLeft | akRight));
  EXPECT_TRUE(read->ShowHint());
  EXPECT_EQ(read->Hint(), "over the bar");
  // Writing the copy again compares every stored property at once, including those not checked
  // singly above.
  EXPECT_EQ(WriteComponentText(read), text);
}

TEST_F(RangeBarTest, StoredBarWithMaxNotAboveZeroComesBackWithMaxTwenty) {
  // Min has to be lowered first, as a Max of -5 is ignored while Min is 0. The stored text has
  // them the other way round, so reading runs into exactly that rule and Max keeps its initial 20.
  bar->SetMin(-10);
  bar->SetMax(-5);
  const std::string text = WriteComponentText(bar);
  auto* read = new TziRRangeBar(form);
  ReadComponentText(text, read);
  EXPECT_EQ(read->Max(), 20) << "Max -5 is read while Min is still 0";
  EXPECT_EQ(read->Min(), -10);
}

TEST_F(RangeBarTest, StoredVerticalBarKeepsItsStoredSize) {
  bar->SetLayoutStyle(etVertical);
  const std::string text = WriteComponentText(bar);
  auto* read = new TziRRangeBar(form);
  // Width 30 and Height 160 are read before LayoutStyle. If the style then swapped them as it does
  // on a live bar, the copy would end up 160 by 30.
  ReadComponentText(text, read);
  EXPECT_EQ(read->LayoutStyle(), etVertical);
  EXPECT_EQ(read->Width(), 30);
  EXPECT_EQ(read->Height(), 160);
  EXPECT_EQ(read->RecreateCount(), 0);
}

}  // namespace
