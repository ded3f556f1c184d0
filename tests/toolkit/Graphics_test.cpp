// The canvas on off-screen bitmaps: the platform's pixel rules, read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/Graphics.h"

namespace {

using Picture = std::vector<std::string>;

// The bitmap as rows of characters: '.' white, '#' black, 'r' red, 'b' blue, '?' other.
Picture Rows(TBitmap& bitmap) {
  // Colours are compared exactly, so a blended or inverted one prints as '?': inverted red, for
  // example, is cyan.
  Picture rows;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::string row;
    for (int x = 0; x < bitmap.Width(); ++x) {
      TColor c = bitmap.Canvas().Pixel(x, y);
      row += c == clWhite ? '.' : c == clBlack ? '#' : c == clRed ? 'r' : c == clBlue ? 'b' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Black pen and red brush on white: in the pictures a frame prints as '#', a filling as 'r' and
// untouched ground as '.'.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bitmap.SetSize(12, 8);  // a new bitmap is white
    canvas().Pen.Color = clBlack;
    canvas().Brush.Color = clRed;
  }
  TCanvas& canvas() { return bitmap.Canvas(); }
  TBitmap bitmap;
};

struct LineCase {
  TPoint From, To;
};

class LineTest : public CanvasTest, public ::testing::WithParamInterface<LineCase> {};

// The start is painted and the end is not, so the number of pixels is the longer of the two
// distances: from (10, 1) to (2, 5) that is max(8, 4) = 8. The pen still moves to the end point,
// so a following LineTo would paint it as its start.
TEST_P(LineTest, LeavesOutItsEndPoint) {
  const LineCase& l = GetParam();
  canvas().MoveTo(l.From.X, l.From.Y);
  canvas().LineTo(l.To.X, l.To.Y);
  int painted = 0;
  for (const std::string& row : Rows(bitmap)) painted += static_cast<int>(std::count(row.begin(), row.end(), '#'));
  EXPECT_EQ(canvas().Pixel(l.From.X, l.From.Y), clBlack);
  EXPECT_EQ(canvas().Pixel(l.To.X, l.To.Y), clWhite);
  EXPECT_EQ(painted, std::max(std::abs(l.To.X - l.From.X), std::abs(l.To.Y - l.From.Y)));
  EXPECT_EQ(canvas().PenPos(), l.To);
}

INSTANTIATE_TEST_SUITE_P(Directions, LineTest,
                         ::testing::Values(LineCase{{1, 1}, {9, 1}}, LineCase{{9, 2}, {1, 2}}, LineCase{{3, 0}, {3, 7}},
                                           LineCase{{4, 7}, {4, 1}}, LineCase{{0, 0}, {6, 6}},
                                           LineCase{{10, 1}, {2, 5}}));

TEST_F(CanvasTest, LineOfNoLengthPaintsNothing) {
  canvas().MoveTo(4, 4);
  canvas().LineTo(4, 4);
  EXPECT_EQ(canvas().Pixel(4, 4), clWhite);
}

TEST_F(CanvasTest, FillRectLeavesOutRightColumnAndBottomRow) {
  // Right and bottom are exclusive: this box covers columns 1 to 4 and rows 1 to 3.
  canvas().FillRect(Rect(1, 1, 5, 4));
  EXPECT_EQ(Rows(bitmap), (Picture{
                              "............",
                              ".rrrr.......",
                              ".rrrr.......",
                              ".rrrr.......",
                              "............",
                              "............",
                              "............",
                              "............",
                          }));
}

TEST_F(CanvasTest, FillRectClipsToTheBitmapAndIgnoresEmptyBoxes) {
  // Only columns 0 and 1 of rows 6 and 7 lie on the bitmap. The next two boxes, one of no width
  // and one with its corners swapped, must paint nothing; FillRect does not put swapped corners in
  // order as Ellipse does.
  canvas().FillRect(Rect(-3, 6, 2, 20));
  canvas().FillRect(Rect(8, 2, 8, 6));
  canvas().FillRect(Rect(9, 5, 7, 3));
  Picture rows = Rows(bitmap);
  EXPECT_EQ(rows[5], "............");
  EXPECT_EQ(rows[6], "rr..........");
  EXPECT_EQ(rows[7], "rr..........");
}

TEST_F(CanvasTest, RectangleFramesWithThePenInsideTheBox) {
  // The frame takes columns 1 to 5 and rows 1 to 4, which leaves columns 2 to 4 of rows 2 and 3
  // for the brush.
  canvas().Rectangle(1, 1, 6, 5);
  canvas().Pen.Style = psClear;
  canvas().Brush.Color = clBlue;
  // With no pen the filling reaches the edge of the box: columns 7 to 9 of rows 1 and 2, just as
  // FillRect would paint it.
  canvas().Rectangle(7, 1, 10, 3);
  EXPECT_EQ(Rows(bitmap), (Picture{
                              "............",
                              ".#####.bbb..",
                              ".#rrr#.bbb..",
                              ".#rrr#......",
                              ".#####......",
                              "............",
                              "............",
                              "............",
                          }));
}

TEST_F(CanvasTest, ClearBrushLeavesTheInsideOfAShape) {
  canvas().Brush.Style = bsClear;
  canvas().Rectangle(1, 1, 5, 5);
  // A clear brush makes FillRect paint nothing at all, not even white.
  canvas().FillRect(Rect(6, 1, 9, 3));
  EXPECT_EQ(Rows(bitmap)[2], ".#..#.......");
  EXPECT_EQ(canvas().Pixel(7, 1), clWhite);
}

TEST_F(CanvasTest, EllipseFillsItsBoxWithoutRightColumnAndBottomRow) {
  canvas().Pen.Style = psClear;
  canvas().Ellipse(1, 1, 11, 7);
  EXPECT_EQ(Rows(bitmap), (Picture{
                              "............",
                              "...rrrrrr...",
                              "..rrrrrrrr..",
                              ".rrrrrrrrrr.",
                              ".rrrrrrrrrr.",
                              "..rrrrrrrr..",
                              "...rrrrrr...",
                              "............",
                          }));
}

TEST_F(CanvasTest, EllipseOutlineLiesInsideTheBox) {
  // An odd-sized box, 9 by 7, has a true middle row and column; the outline touches columns 1 and
  // 9 and rows 0 and 6, never column 10 or row 7.
  canvas().Ellipse(Rect(1, 0, 10, 7));
  EXPECT_EQ(Rows(bitmap), (Picture{
                              "...#####....",
                              "..#rrrrr#...",
                              ".#rrrrrrr#..",
                              ".#rrrrrrr#..",
                              ".#rrrrrrr#..",
                              "..#rrrrr#...",
                              "...#####....",
                              "............",
                          }));
}

TEST_F(CanvasTest, InvertedBoxesDrawTheSameShape) {
  TBitmap other;
  other.SetSize(12, 8);
  other.Canvas().Brush.Color = clRed;
  canvas().Ellipse(1, 1, 9, 7);
  // The same box given from its bottom right corner to its top left.
  other.Canvas().Ellipse(9, 7, 1, 1);
  EXPECT_EQ(Rows(bitmap), Rows(other));
}

TEST_F(CanvasTest, RoundRectWithFullCornersIsTheEllipse) {
  TBitmap other;
  other.SetSize(12, 8);
  other.Canvas().Brush.Color = clRed;
  canvas().Ellipse(1, 1, 11, 7);
  // The corner size 10 by 6 equals the box (11 - 1 by 7 - 1), so no straight edge is left between
  // the corners.
  other.Canvas().RoundRect(1, 1, 11, 7, 10, 6);
  EXPECT_EQ(Rows(bitmap), Rows(other));
}

TEST_F(CanvasTest, RoundRectCutsItsCorners) {
  canvas().Pen.Style = psClear;
  // Corners 4 across have a radius of 2, which at this size cuts a single pixel from each end of
  // the top and bottom rows.
  canvas().RoundRect(0, 0, 12, 8, 4, 4);
  Picture rows = Rows(bitmap);
  EXPECT_EQ(rows[0], ".rrrrrrrrrr.");
  EXPECT_EQ(rows[3], "rrrrrrrrrrrr");
  EXPECT_EQ(rows[7], ".rrrrrrrrrr.");
}

TEST_F(CanvasTest, WidePenIsCentredOnTheOutline) {
  canvas().Pen.Width = 3;
  canvas().MoveTo(2, 4);
  // Three pixels wide around row 4 gives rows 3 to 5. The pen also reaches one pixel past both
  // ends of the line: columns 2 to 8 are on it, so 1 to 9 are painted.
  canvas().LineTo(9, 4);
  Picture rows = Rows(bitmap);
  EXPECT_EQ(rows[2], "............");
  EXPECT_EQ(rows[3], ".#########..");
  EXPECT_EQ(rows[4], ".#########..");
  EXPECT_EQ(rows[5], ".#########..");
  EXPECT_EQ(rows[6], "............");
}

TEST_F(CanvasTest, XorPenTwiceRestoresAndNotInverts) {
  canvas().FillRect(Rect(0, 0, 6, 8));
  // White xor a pixel inverts it: red FF0000 becomes 00FFFF, and white becomes black. A second
  // pass inverts it back. The line's end at x = 12 is off the bitmap, so all twelve pixels of the
  // row take part.
  canvas().Pen.Mode = pmXor;
  canvas().Pen.Color = clWhite;
  for (int pass = 0; pass < 2; ++pass) {
    canvas().MoveTo(0, 3);
    canvas().LineTo(12, 3);
    if (pass == 0) {
      EXPECT_EQ(canvas().Pixel(2, 3), RGB(0, 255, 255));
      EXPECT_EQ(canvas().Pixel(8, 3), clBlack);
    }
  }
  EXPECT_EQ(Rows(bitmap)[3], "rrrrrr......");
  // pmNot inverts what is there whatever the pen's colour: the red half turns cyan, shown as '?',
  // and the white half black.
  canvas().Pen.Mode = pmNot;
  canvas().MoveTo(0, 5);
  canvas().LineTo(12, 5);
  EXPECT_EQ(Rows(bitmap)[5], "??????######");
  EXPECT_EQ(canvas().Pixel(0, 5), RGB(0, 255, 255));
}

TEST_F(CanvasTest, FocusRectInvertsEveryOtherFramePixelAndTwiceRestores) {
  canvas().FillRect(Rect(0, 0, 12, 4));
  // The frame runs over columns 1 to 10 and rows 1 to 6, crossing red above and white below, so
  // dots show as '?' in the upper rows and '#' in the lower ones. In row 5 only x = 1 is a dot, as
  // 10 + 5 is odd.
  canvas().DrawFocusRect(Rect(1, 1, 11, 7));
  Picture once = Rows(bitmap);
  EXPECT_EQ(once[1], "r?r?r?r?r?rr");
  EXPECT_EQ(once[2], "rrrrrrrrrr?r");  // the dots lie where x + y is even
  EXPECT_EQ(once[5], ".#..........");
  EXPECT_EQ(once[6], "..#.#.#.#.#.");
  canvas().DrawFocusRect(Rect(1, 1, 11, 7));
  TBitmap expected;
  expected.SetSize(12, 8);
  expected.Canvas().Brush.Color = clRed;
  expected.Canvas().FillRect(Rect(0, 0, 12, 4));
  EXPECT_EQ(Rows(bitmap), Rows(expected));
}

TEST_F(CanvasTest, DrawLeavesOutTheTransparentColour) {
  TBitmap sprite;
  sprite.SetSize(3, 2);
  sprite.Canvas().Brush.Color = clBlue;
  sprite.Canvas().FillRect(Rect(0, 0, 3, 2));
  sprite.Canvas().SetPixel(0, 1, clBlack);  // bottom-left: the transparent colour
  // A second black pixel away from the corner: it must vanish too, because the key is a colour and
  // not a place.
  sprite.Canvas().SetPixel(2, 0, clBlack);
  canvas().FillRect(Rect(0, 0, 12, 8));
  canvas().Draw(1, 1, sprite);
  sprite.Transparent = true;
  EXPECT_EQ(sprite.TransparentColor(), clBlack);
  canvas().Draw(6, 1, sprite);
  Picture rows = Rows(bitmap);
  EXPECT_EQ(rows[1], "rbb#rrbbrrrr");
  EXPECT_EQ(rows[2], "r#bbrrrbbrrr");
}

TEST_F(CanvasTest, TransparentDrawFollowsChangesOfTheSprite) {
  TBitmap sprite;
  sprite.SetSize(2, 1);
  sprite.Transparent = true;
  sprite.Canvas().SetPixel(1, 0, clBlue);  // the key is white, at (0, 0)
  // The draw before the change matters: a mask kept from it would go on treating white as the key.
  // In a sprite one row high, (0, 0) is the bottom left pixel.
  canvas().Draw(0, 0, sprite);
  sprite.Canvas().SetPixel(0, 0, clBlack);  // now black is the key and white shows
  sprite.Canvas().SetPixel(1, 0, clWhite);
  canvas().FillRect(Rect(0, 2, 2, 3));
  canvas().Draw(0, 2, sprite);
  Picture rows = Rows(bitmap);
  EXPECT_EQ(rows[0].substr(0, 2), ".b");
  EXPECT_EQ(rows[2].substr(0, 2), "r.");
}

TEST_F(CanvasTest, CopyRectCopiesOneBlock) {
  TBitmap source;
  source.SetSize(4, 4);
  source.Canvas().Brush.Color = clBlue;
  source.Canvas().FillRect(Rect(1, 1, 3, 3));
  canvas().FillRect(Rect(0, 0, 12, 8));
  // Both boxes are 3 by 3, so nothing is stretched. Source pixel (1, 1), the first blue one, lands
  // at (6, 3), and the source's white row and column 0 are copied as well.
  canvas().CopyRect(Rect(5, 2, 8, 5), source, Rect(0, 0, 3, 3));
  Picture rows = Rows(bitmap);
  EXPECT_EQ(rows[1], "rrrrrrrrrrrr");
  EXPECT_EQ(rows[2], "rrrrr...rrrr");
  EXPECT_EQ(rows[3], "rrrrr.bbrrrr");
  EXPECT_EQ(rows[4], "rrrrr.bbrrrr");
  EXPECT_EQ(rows[5], "rrrrrrrrrrrr");
}

TEST_F(CanvasTest, TextStaysInsideItsMeasuredBox) {
  bitmap.SetSize(120, 40);
  canvas().Font.Color = clBlack;
  // A solid brush would fill the box with red, and the count of pixels inside would no longer
  // prove that any letters were drawn.
  canvas().Brush.Style = bsClear;
  const std::string text = "Quarnel";
  const int x = 10, y = 8, w = canvas().TextWidth(text), h = canvas().TextHeight(text);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  EXPECT_GT(canvas().TextWidth(text + text), w);
  canvas().TextOut(x, y, text);
  int inside = 0, outside = 0;
  for (int py = 0; py < bitmap.Height(); ++py)
    for (int px = 0; px < bitmap.Width(); ++px) {
      // Anything not white counts, so softened edges of letters must stay inside the box too.
      if (canvas().Pixel(px, py) == clWhite) continue;
      (px >= x && px < x + w && py >= y && py < y + h ? inside : outside)++;
    }
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(canvas().PenPos(), Point(x + w, y));
}

TEST_F(CanvasTest, TextWithASolidBrushFillsItsBox) {
  bitmap.SetSize(60, 30);
  canvas().Font.Color = clBlack;
  canvas().TextOut(0, 0, "ab");
  // The first and last pixels of the box are red, and the column just right of it is still white.
  EXPECT_EQ(canvas().Pixel(0, 0), clRed);
  EXPECT_EQ(canvas().Pixel(canvas().TextWidth("ab") - 1, canvas().TextHeight("ab") - 1), clRed);
  EXPECT_EQ(canvas().Pixel(canvas().TextWidth("ab"), 0), clWhite);
}

TEST_F(CanvasTest, ResizingKeepsThePixelsThatStayInside) {
  canvas().FillRect(Rect(0, 0, 12, 8));
  bitmap.SetSize(14, 6);
  EXPECT_EQ(Rows(bitmap)[5], "rrrrrrrrrrrr..");
  // Row 6 was cut off by the height of 6, so it comes back white and not red, while row 5 keeps
  // its first three pixels.
  bitmap.SetSize(3, 7);
  EXPECT_EQ(Rows(bitmap)[5], "rrr");
  EXPECT_EQ(Rows(bitmap)[6], "...");
}

TEST_F(CanvasTest, SystemColoursPaintFromTheFixedTable) {
  canvas().Brush.Color = clBtnFace;
  canvas().FillRect(Rect(0, 0, 1, 1));
  // Reading a pixel gives the plain RGB colour, so the system colour has to be converted before
  // the two are compared.
  EXPECT_EQ(canvas().Pixel(0, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(ColorToRGB(clBtnHighlight), clWhite);
  EXPECT_EQ(ColorToRGB(clBtnShadow), clGray);
}

}  // namespace
