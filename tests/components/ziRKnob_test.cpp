// The knob on a shown form: its pixels as painted, presses and drags through Qt's mouse
// simulation, its property rules, the colour scheme and its stored form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTest>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/ziRKnob.h"
#include "support/ApplicationWorkUnit.h"
#include "toolkit/Forms.h"
#include "toolkit/StoredForms.h"
#include "toolkit/qt/QtGraphics.h"
#include "toolkit/qt/QtPeer.h"

namespace {

// Goes through the toolkit's own bitmap loader, so the expected pictures in the tests below are
// built from the pixels the toolkit decodes, while KnobBitmaps also looks at the raw bytes of the
// files.
QImage Resource(const std::string& name) {
  TBitmap bitmap;
  bitmap.LoadFromResourceName(name);
  return QtImage(bitmap);
}

// Drops the alpha and converts to TColor, so that pixels can be compared directly with RGB()
// values and the cl constants.
TColor At(const QImage& image, int x, int y) { return FromQColor(QColor(image.pixel(x, y))); }

// The transparent colour of the knob and dimple bitmaps: Composed lets whatever lies underneath
// show through where it finds it.
const TColor kMagenta = RGB(255, 0, 255);

// What a knob image with an optional dimple at topLeft looks like on a background colour.
QImage Composed(const QImage& knob, TColor background, const QImage* dimple = nullptr, TPoint topLeft = {}) {
  QImage out(knob.size(), QImage::Format_RGB32);
  for (int y = 0; y < knob.height(); ++y)
    for (int x = 0; x < knob.width(); ++x) {
      // Two layers, the dimple last. A magenta knob pixel becomes the background, then a dimple
      // pixel that is not magenta replaces the result. With the 14 pixel dimple at (23, 6), pixel
      // (30, 13) of the knob is looked up at (7, 7) of the dimple.
      TColor c = At(knob, x, y) == kMagenta ? background : At(knob, x, y);
      int dx = x - topLeft.X, dy = y - topLeft.Y;
      if (dimple && dx >= 0 && dy >= 0 && dx < dimple->width() && dy < dimple->height() &&
          At(*dimple, dx, dy) != kMagenta)
        c = At(*dimple, dx, dy);
      out.setPixel(x, y, ToQColor(c).rgb());
    }
  return out;
}

// Equal images, or the first pixel that differs.
::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected) {
  // The sizes have to agree first, because the loops run over the actual image and read the same
  // coordinates from the expected one.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                         << expected.width() << "x" << expected.height();
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if (At(actual, x, y) != At(expected, x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << At(actual, x, y)
                                             << ", expected " << At(expected, x, y);
  return ::testing::AssertionSuccess();
}

// A white form with one knob at (10, 10), shown before the test body starts. The knobs are created
// with the form as their owner, and TearDown deletes the form alone. Every knob from NewKnob
// reports to the same changes list, so tests clear it before the step they want to observe.
class KnobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 300);
    form->SetColor(clWhite);
    knob = NewKnob();
    form->ShowForm();
    // Mouse events and grabs need a window that is really on show; a failure here keeps the test
    // body from running.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(form)));
  }
  void TearDown() override { delete form; }

  TziRKnob* NewKnob() {
    auto* k = new TziRKnob(form);
    k->SetParent(form);
    // Only the place is changed. The knob keeps the size it was created with, 60 x 60 for the
    // default image, and the coordinates in the tests count on that.
    k->SetBounds(10, 10, k->Width(), k->Height());
    k->OnChange = [this](TObject*, int value) { changes.push_back(value); };
    return k;
  }

  // Converted to the format Composed uses, so both sides of SamePixels hold plain colours without
  // alpha.
  QImage Shot() const { return QtWidgetOf(knob)->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Points are relative to the knob, not to the form: (30, 30) is the middle of the default knob.
  void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(QtWidgetOf(knob), b, {}, p); }
  void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(QtWidgetOf(knob), b, {}, p); }
  void Move(QPoint p) { QTest::mouseMove(QtWidgetOf(knob), p); }

  TForm* form = nullptr;
  TziRKnob* knob = nullptr;
  std::vector<int> changes;
};

std::uint32_t LittleEndian(const QByteArray& bytes, int at, int size) {
  std::uint32_t v = 0;
  // Starts at the highest byte and shifts it up as lower ones follow: the bytes 40, 0, 0, 0 give
  // 40. The cast keeps a byte above 127 from being extended with its sign where char is signed.
  // Four bytes are the most that fit the result.
  for (int i = size - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return v;
}

TEST(KnobBitmaps, AreUncompressed24BitFacesOnMagenta) {
  struct Case {
    const char* Name;
    int Size;
  };
  for (Case c : {Case{"KNOB1", 40}, Case{"KNOB2", 60}, Case{"KNOB3", 100}, Case{"DIMPLE", 14}}) {
    // The file is read raw because a decoded image no longer tells its original bit depth or
    // compression.
    QFile file(QString(":/bitmaps/%1.bmp").arg(c.Name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.Name;
    const QByteArray bytes = file.readAll();
    // 54 bytes are the two headers of a BMP file, 14 and 40. The fields read below end at byte 33,
    // so this check also keeps LittleEndian inside the array.
    ASSERT_GE(bytes.size(), 54) << c.Name;
    EXPECT_TRUE(bytes.startsWith("BM")) << c.Name;
    EXPECT_EQ(LittleEndian(bytes, 18, 4), std::uint32_t(c.Size)) << c.Name;
    EXPECT_EQ(LittleEndian(bytes, 22, 4), std::uint32_t(c.Size)) << c.Name;
    EXPECT_EQ(LittleEndian(bytes, 28, 2), 24u) << c.Name << ": bits per pixel";
    EXPECT_EQ(LittleEndian(bytes, 30, 4), 0u) << c.Name << ": compression";

    const QImage image = Resource(c.Name);
    // For the 40 pixel knob this gives last = 39 and mid = 20: the corners must be transparent,
    // while the middle and the points two pixels inside the edges, such as (20, 2) and (37, 20),
    // must belong to the face.
    const int last = c.Size - 1, mid = c.Size / 2;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
      EXPECT_EQ(At(image, x, y), kMagenta) << c.Name << " corner " << x << "," << y;
    for (auto [x, y] : {std::pair{mid, mid}, {mid, 2}, {2, mid}, {mid, last - 2}, {last - 2, mid}})
      EXPECT_NE(At(image, x, y), kMagenta) << c.Name << " face " << x << "," << y;
  }
}

TEST_F(KnobTest, NewKnobStoresItsValuesInDeclaredOrder) {
  // The fixture put the knob at (10, 10); moving it to the origin gives the zeros in the expected
  // text. No name was set, so the text calls the object by its class name without the T.
  knob->SetBounds(0, 0, 60, 60);
  EXPECT_EQ(WriteComponentText(knob),
            "object ziRKnob: TziRKnob\n"
            "  Left = 0\n  Top = 0\n  Width = 60\n  Height = 60\n"
            "  Color = clSilver\n  FaceColor = clSilver\n  TickColor = clBlack\n  Position = 0\n"
            "  RotationEffect = False\n  MarkStyle = msGraphic\n  KnobGraphic = kgMedium\n"
            "  Max = 100\n  Min = 0\n  ShowHint = False\n"
            "end\n");
  // These values are not in the text above, so they are checked on the knob itself.
  EXPECT_TRUE(knob->ParentColor());
  EXPECT_TRUE(knob->AllowUserDrag());
  EXPECT_TRUE(knob->ControlStyle() & csOpaque);
}

TEST_F(KnobTest, DimpleSitsAtTheAngleOfThePosition) {
  const QImage knob2 = Resource("KNOB2"), dimple = Resource("DIMPLE");
  struct Case {
    int Position;
    TPoint TopLeft;
  };
  // With a dimple of 14 pixels the centres are 7 further on: (20, 44), (30, 13) and (40, 44).
  // Position 50 points straight up, and the two ends lie as mirror images about the middle column
  // 30.
  for (Case c : {Case{0, {13, 37}}, Case{50, {23, 6}}, Case{100, {33, 37}}}) {
    knob->SetPosition(c.Position);
    EXPECT_TRUE(SamePixels(Shot(), Composed(knob2, clSilver, &dimple, c.TopLeft))) << "Position " << c.Position;
  }
}

TEST_F(KnobTest, LineMarkRunsFromTheFaceTowardsTheRim) {
  knob->SetMarkStyle(msLine);
  knob->SetTickColor(clRed);
  struct Case {
    int Position;
    std::vector<TPoint> OnLine, OffLine;
  };
  // At 50 the line runs straight up column 29, from row 9 to row 2; row 12 is still face, and
  // three pixels to either side there is no line. At 0 it runs down to the left, from (18, 43) to
  // (14, 48).
  const Case cases[] = {
      {50, {{29, 9}, {29, 6}, {29, 3}, {29, 2}}, {{29, 12}, {32, 5}, {26, 5}}},
      {0, {{18, 43}, {17, 44}, {15, 47}, {14, 48}}, {{19, 41}, {18, 48}, {13, 43}}},
  };
  for (const Case& c : cases) {
    knob->SetPosition(c.Position);
    QImage shot = Shot();
    for (TPoint p : c.OnLine) EXPECT_EQ(At(shot, p.X, p.Y), clRed) << c.Position << ": " << p.X << "," << p.Y;
    for (TPoint p : c.OffLine) EXPECT_NE(At(shot, p.X, p.Y), clRed) << c.Position << ": " << p.X << "," << p.Y;
  }
}

TEST_F(KnobTest, PressTurnsTheKnobToThePointsAngleWithAnyButton) {
  struct Case {
    QPoint Point;
    Qt::MouseButton Button;
    int Position;
  };
  // The angle is taken about (30, 30), 0 being straight up, and -2.5 to 2.5 radians span the
  // range. A press at the right edge has angle 1.571, so (1.571 + 2.5) / 5 * 100 = 81.4 gives 81.
  // The centre itself and the point straight below both give 0; the press back to 50 before the
  // last case makes sure that its 0 is a new value.
  const Case cases[] = {
      {{30, 0}, Qt::LeftButton, 50},  {{60, 30}, Qt::RightButton, 81}, {{0, 30}, Qt::MiddleButton, 19},
      {{59, 59}, Qt::LeftButton, 97}, {{1, 59}, Qt::LeftButton, 3},    {{30, 30}, Qt::LeftButton, 0},
      {{30, 0}, Qt::LeftButton, 50},  {{30, 60}, Qt::LeftButton, 0},
  };
  for (const Case& c : cases) {
    Press(c.Point, c.Button);
    EXPECT_EQ(knob->Position(), c.Position) << c.Point.x() << "," << c.Point.y();
    Release(c.Point, c.Button);
  }
}

TEST_F(KnobTest, PressRoundsHalvesToTheEvenNeighbour) {
  knob->SetMax(101);  // straight up is 50.5
  // Rounding halves upwards would give 51 here.
  Press({30, 0});
  EXPECT_EQ(knob->Position(), 50);
  Release({30, 0});
}

TEST_F(KnobTest, DragThroughTheGapClampsAndRaisesOnChangeOnEveryMove) {
  Press({10, 50});
  int paints = knob->PaintCount();
  for (QPoint p : {QPoint(25, 59), QPoint(28, 59), QPoint(35, 59), QPoint(45, 55)}) Move(p);
  Release({45, 55});
  // One entry for the press and one for each move, even when the value stays the same. (10, 50)
  // gives 2.9, so 3. The points at the bottom lie in the gap between the ends: (25, 59) works out
  // at about -9 and is clamped to 0, (35, 59) at about 109 and is clamped to 100. The release adds
  // no entry.
  EXPECT_EQ(changes, (std::vector<int>{3, 0, 0, 100, 100}));
  EXPECT_GE(knob->PaintCount() - paints, 4);
  Move({30, 0});
  EXPECT_EQ(knob->Position(), 100) << "the release ends the drag";
}

TEST_F(KnobTest, MouseEventsFireBeforeTheKnobTurns) {
  std::vector<std::string> seen;
  knob->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    seen.push_back("down at " + std::to_string(knob->Position()));
  };
  knob->OnMouseMove = [&](TObject*, TShiftState, int, int) {
    seen.push_back("move at " + std::to_string(knob->Position()));
  };
  Press({30, 0});
  Move({60, 30});
  Release({60, 30});
  // Each handler still sees the position from before its own event: the press goes to 50 and the
  // move to 81, but they report 0 and 50.
  EXPECT_EQ(seen, (std::vector<std::string>{"down at 0", "move at 50"}));
}

TEST_F(KnobTest, AllowUserDragIsLookedAtWhenAButtonGoesDown) {
  knob->SetAllowUserDrag(false);
  Press({30, 0});
  Move({60, 30});
  Release({60, 30});
  EXPECT_EQ(knob->Position(), 0);
  knob->SetAllowUserDrag(true);
  Press({30, 0});
  // The permission is asked for at the press only, so withdrawing it here must not stop the
  // running drag.
  knob->SetAllowUserDrag(false);
  Move({60, 30});
  EXPECT_EQ(knob->Position(), 81) << "a drag in progress goes on";
  Release({60, 30});
}

TEST_F(KnobTest, PositionRule) {
  knob->SetPosition(100);
  knob->OnChange = [this](TObject* sender, int value) {
    EXPECT_EQ(sender, static_cast<TObject*>(knob));
    changes.push_back(value);
  };
  changes.clear();
  int paints = knob->PaintCount();
  // The new value is compared with the current one before it is clamped. 150 differs from 100, so
  // OnChange and a paint follow although the position ends up at 100 again; writing 100 itself,
  // further down, does nothing.
  knob->SetPosition(150);
  EXPECT_EQ(knob->Position(), 100);
  EXPECT_EQ(changes, std::vector<int>{100});
  EXPECT_GT(knob->PaintCount(), paints) << "painted at once";

  changes.clear();
  paints = knob->PaintCount();
  knob->SetPosition(100);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(knob->PaintCount(), paints);

  // 500 is cut to 100 at this moment and not remembered, so the larger Max set afterwards does not
  // bring it back.
  knob->SetPosition(500);
  knob->SetMax(1000);
  EXPECT_EQ(knob->Position(), 100) << "clamped against the Max in force";
  knob->SetMax(50);
  knob->SetMin(-20);
  EXPECT_EQ(knob->Position(), 100) << "Max and Min do not clamp";
}

TEST_F(KnobTest, PositionRuleWithMinAboveMax) {
  knob->SetMin(60);
  knob->SetMax(40);
  // 50 is above Max and below Min at once: Max wins and Min is not applied to the result, which
  // would have given 60. 30 is only below Min, so it becomes 60.
  for (auto [v, expected] : {std::pair{50, 40}, {30, 60}, {70, 40}}) {
    knob->SetPosition(v);
    EXPECT_EQ(knob->Position(), expected) << v;
  }
}

TEST_F(KnobTest, NoMarkForANegativePositionOrAnEmptyRange) {
  const QImage faceOnly = Composed(Resource("KNOB2"), clSilver);
  knob->SetMin(-50);
  // -10 lies inside the range and is kept as the position, but a position below zero is painted
  // without a mark.
  knob->SetPosition(-10);
  EXPECT_EQ(knob->Position(), -10);
  EXPECT_TRUE(SamePixels(Shot(), faceOnly));

  // With Min equal to Max there is no span to turn a position into an angle: the face is painted
  // bare, and a press neither moves the knob nor raises OnChange.
  knob->SetMin(20);
  knob->SetMax(20);
  knob->SetPosition(20);
  EXPECT_TRUE(SamePixels(Shot(), faceOnly));
  changes.clear();
  Press({59, 59});
  Release({59, 59});
  EXPECT_EQ(knob->Position(), 20);
  EXPECT_TRUE(changes.empty());
}

TEST_F(KnobTest, KnobGraphicSetsTheSizeFromItsImage) {
  int recreated = knob->RecreateCount();
  knob->SetKnobGraphic(kgLarge);
  EXPECT_EQ(knob->Width(), 100);
  EXPECT_EQ(knob->Height(), 100);
  EXPECT_EQ(knob->Left(), 10);
  EXPECT_EQ(knob->RecreateCount(), recreated + 1);
  // A negative position leaves the mark out, so the picture can be compared with the bare image.
  knob->SetMin(-1);
  knob->SetPosition(-1);  // no mark
  EXPECT_TRUE(SamePixels(Shot(), Composed(Resource("KNOB3"), clSilver)));

  // Without an image there is nothing to take a size from, so size and window stay. The count goes
  // up by one for kgLarge, by none here and by one for kgSmall; kgMedium inside the update still
  // resizes the knob but adds none.
  knob->SetKnobGraphic(kgNone);
  EXPECT_EQ(knob->Width(), 100);
  EXPECT_EQ(knob->RecreateCount(), recreated + 1);
  knob->SetKnobGraphic(kgSmall);
  EXPECT_EQ(knob->Width(), 40);
  EXPECT_EQ(knob->Height(), 40);

  knob->SetComponentState(csUpdating, true);
  knob->SetKnobGraphic(kgMedium);
  knob->SetComponentState(csUpdating, false);
  EXPECT_EQ(knob->Width(), 60);
  EXPECT_EQ(knob->RecreateCount(), recreated + 2) << "no re-creation inside an update";
}

TEST_F(KnobTest, InAFormDesignerPaintMakesTheKnobSquare) {
  knob->SetComponentState(csDesigning, true);
  knob->SetBounds(10, 10, 70, 50);
  // The sides are evened out while painting, not in SetBounds, hence the Repaint. The longer side
  // wins: 70 x 50 becomes 70 x 70, and 40 x 50 becomes 50 x 50.
  knob->Repaint();
  EXPECT_EQ(knob->Height(), 70);
  knob->SetBounds(10, 10, 40, 50);
  knob->Repaint();
  EXPECT_EQ(knob->Width(), 50);
}

TEST_F(KnobTest, DrawnFaceInFaceColourWithCircleMark) {
  knob->SetKnobGraphic(kgNone);
  knob->SetFaceColor(clYellow);
  knob->SetColor(clNavy);
  knob->SetTickColor(clRed);
  knob->SetMarkStyle(msCircle);
  knob->SetPosition(50);  // mark centre (29, 9)
  QImage shot = Shot();
  EXPECT_EQ(At(shot, 0, 0), clNavy);
  EXPECT_EQ(At(shot, 59, 59), clNavy);
  // Column 28 at row 30 is clear of the mark. Row 14, five pixels below the centre of the mark, is
  // face again, which bounds the size of the circle.
  EXPECT_EQ(At(shot, 28, 30), clYellow);
  EXPECT_EQ(At(shot, 29, 9), clRed);
  EXPECT_EQ(At(shot, 29, 14), clYellow);
}

// The lowest row of the face in the middle column.
int FaceBottom(const QImage& shot, TColor background) {
  // Searches upwards from the bottom, so the first pixel that is not background is the lower edge
  // of the face; -1 means the column holds background only.
  for (int y = shot.height() - 1; y >= 0; --y)
    if (At(shot, 28, y) != background) return y;
  return -1;
}

TEST_F(KnobTest, RotationEffectMakesOddPositionsOfADrawnFaceTaller) {
  knob->SetMarkStyle(msLine);
  knob->SetKnobGraphic(kgNone);
  knob->SetPosition(50);
  // Around position 50 the mark is near the top and cannot disturb the lower edge being measured.
  const int even = FaceBottom(Shot(), clSilver);
  knob->SetPosition(49);
  EXPECT_EQ(FaceBottom(Shot(), clSilver), even) << "no effect while RotationEffect is False";
  knob->SetRotationEffect(true);
  knob->Repaint();
  EXPECT_EQ(FaceBottom(Shot(), clSilver), even + 1);
  knob->SetPosition(48);
  EXPECT_EQ(FaceBottom(Shot(), clSilver), even);

  knob->SetKnobGraphic(kgMedium);
  knob->SetMin(-100);  // mark drawn near the top for both positions
  knob->SetPosition(1);
  QImage odd = Shot();
  knob->SetRotationEffect(false);
  EXPECT_TRUE(SamePixels(Shot(), odd)) << "no effect with a knob image";
}

TEST_F(KnobTest, ColourSchemeRecoloursAButtonFaceKnobOnly) {
  TziRKnob* silver = knob;
  // From here on the fixture's knob is the new one, and the default silver knob serves as the
  // control that must keep its colour.
  knob = NewKnob();
  knob->SetColor(clBtnFace);
  knob->SetFaceColor(clBtnFace);
  ApplyColourScheme(form);
  EXPECT_EQ(knob->Color(), TColor(0xDACCC6));
  EXPECT_EQ(knob->FaceColor(), clBtnFace);
  EXPECT_EQ(knob->TickColor(), clBlack);
  EXPECT_TRUE(knob->DoubleBuffered());
  EXPECT_EQ(silver->Color(), clSilver);
  EXPECT_TRUE(silver->DoubleBuffered());
  // The corner of the knob image is transparent, so this pixel shows the new Color as painted.
  EXPECT_EQ(At(QtWidgetOf(knob)->grab().toImage(), 0, 0), TColor(0xDACCC6));
}

TEST_F(KnobTest, StoredFormReadsBackItsValues) {
  knob->SetMarkStyle(msCircle);
  knob->SetKnobGraphic(kgLarge);
  // Max has to be raised before the position is set, or 500 would be clamped to 100.
  knob->SetMax(1000);
  knob->SetMin(-50);
  knob->SetPosition(500);
  knob->SetColor(clBtnFace);
  knob->SetFaceColor(RGB(1, 2, 3));
  knob->SetTickColor(clRed);
  knob->SetRotationEffect(true);
  knob->SetAllowUserDrag(false);
  knob->SetShowHint(true);
  knob->SetName("Knob1");
  const std::string text = WriteComponentText(knob);
  EXPECT_NE(text.find("  Position = 500\n  RotationEffect = True\n  MarkStyle = msCircle\n  KnobGraphic = kgLarge\n"
                      "  Max = 1000\n  Min = -50\n"),
            std::string::npos)
      << text;

  TziRKnob* read = NewKnob();
  // In the text Position comes before Max, so 500 is read while the new knob still has Max 100. It
  // must survive that; once loading is over, clamping applies again, as 2000 shows.
  ReadComponentText(text, read);
  EXPECT_EQ(WriteComponentText(read), text);
  EXPECT_EQ(read->Position(), 500) << "Position is read before Max";
  EXPECT_EQ(read->Width(), 100);
  EXPECT_EQ(read->FaceColor(), RGB(1, 2, 3));
  EXPECT_FALSE(read->InState(csLoading));
  changes.clear();
  read->SetPosition(2000);
  EXPECT_EQ(read->Position(), 1000);
}

}  // namespace

// The scale and its inverse: the ends at -2.5 and +2.5 radians, the middle at 0, and every
// whole position found again from its angle, for small, shifted and huge ranges.
TEST(KnobScale, AngleAndPositionAreInverse) {
  EXPECT_DOUBLE_EQ(KnobAngle(0, 0, 100), -2.5);
  EXPECT_DOUBLE_EQ(KnobAngle(50, 0, 100), 0.0);
  EXPECT_DOUBLE_EQ(KnobAngle(100, 0, 100), 2.5);
  struct Range {
    // The lowest int is written as a difference because 2147483648 does not fit an int as a
    // literal.
    int min, max;
  } ranges[] = {{0, 100}, {-7, 3}, {-2147483647 - 1, 2147483647}, {1000, 1001}};
  for (const Range& r : ranges)
    for (long long step = 0; step <= 10; ++step) {
      // Ten equal steps from min to max. For the full int range max - min is 4294967295, so the
      // arithmetic is done in long long; the result lies within min..max and fits an int again.
      const int position = static_cast<int>(r.min + (static_cast<long long>(r.max) - r.min) * step / 10);
      EXPECT_EQ(KnobPosition(KnobAngle(position, r.min, r.max), r.min, r.max), position) << r.min << ".." << r.max;
    }
}
