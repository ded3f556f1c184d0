// The gradient panel on a shown form: its pixels as composed off screen, its property
// rules, drags through Qt's mouse simulation, the colour scheme and its stored form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <string>
#include <vector>

#include "components/ziRPanelGrad.h"
#include "support/ApplicationWorkUnit.h"
#include "toolkit/DrawingSurface.h"
#include "toolkit/Forms.h"
#include "toolkit/StoredForms.h"
#include "toolkit/qt/QtGraphics.h"
#include "toolkit/qt/QtPeer.h"

namespace {

// Equal channels make the grey level readable as a step number once the gradient runs from black
// to white over 255 steps.
TColor Grey(int level) { return RGB(level, level, level); }

// The last of the 256 strips, each from MulDiv(i, length, 256) to MulDiv(i + 1, length, 256),
// that covers the pixel at p.
int StripAt(int p, int length) {
  // The strips are half open and adjoin, running from 0 to length, so a pixel inside falls into
  // exactly one of them, and -1 is left for a pixel outside. Below 256 pixels many strips are
  // empty and their steps do not show.
  int last = -1;
  for (int i = 0; i <= 255; ++i)
    if (MulDiv(i, length, 256) <= p && p < MulDiv(i + 1, length, 256)) last = i;
  return last;
}

// Used by the tests that hold for every style; a style added to the control has to be added here
// to be covered.
constexpr TGradientStyle kAllStyles[] = {gsHorizontal, gsVertical, gsVerticalCenter, gsHorizontalCenter, gsElliptic,
                                         gsRectangle,  gsXP};

// A form with one gradient panel at (20, 30), shown before the test body starts. Setters do not
// compose the picture by themselves, so tests call Painted after their changes and then read
// single pixels with At.
class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override { ShowFormWithPanel(Qt::Window); }
  void TearDown() override { delete form; }

  void ShowFormWithPanel(Qt::WindowFlags flags) {
    // Lets a test call this again for a form with other window flags; on the first call the
    // pointer is null and nothing is deleted.
    delete form;
    form = new TForm(nullptr);
    // Set before the form is shown, because Qt hides a window whose flags change.
    QtWidgetOf(form)->setWindowFlags(flags);
    form->SetBounds(40, 30, 640, 420);
    panel = new TziRPanelGrad(form);
    panel->SetParent(form);
    panel->SetBounds(20, 30, 185, 41);
    form->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(QtWidgetOf(form)));
  }

  // The panel painted now, as composed in its off-screen bitmap.
  QImage Painted() {
    // Repaint composes the picture at once, without waiting for the event loop, so the bitmap read
    // next already has the latest property values.
    panel->Repaint();
    return QtImage(panel->Picture());
  }
  // Reads the picture as last composed; after a change it is out of date until Painted has run.
  TColor At(int x, int y) { return panel->Picture().PixelAt(x, y); }
  // A panel of the given size that runs from black to white, so a pixel's grey level is its
  // step for the strip styles; no border lines.
  void BlackToWhite(TGradientStyle style, int w, int h) {
    panel->SetBounds(0, 0, w, h);
    panel->SetBeginColor(clBlack);
    panel->SetEndColor(clWhite);
    panel->SetBorderLines(blNone);
    panel->SetGradientStyle(style);
    Painted();
  }
  void Uniform(TColor c) {
    // With both ends equal every step has the same colour, so whatever is drawn over the gradient
    // stands out. The panel is not painted here.
    panel->SetBeginColor(c);
    panel->SetEndColor(c);
  }

  TForm* form = nullptr;
  TziRPanelGrad* panel = nullptr;
};

TEST_F(PanelTest, NewPanelHasItsDefaults) {
  // Created without owner, parent or window: the defaults have to come from the constructor alone.
  TziRPanelGrad fresh(nullptr);
  EXPECT_EQ(fresh.MoveWho(), mwNone);
  EXPECT_EQ(fresh.BeginColor(), 0xDECFCFu);
  EXPECT_EQ(fresh.EndColor(), 0xD2BDBDu);
  EXPECT_EQ(fresh.BorderColor(), 0xA57A7Au);
  EXPECT_EQ(fresh.GradientStyle(), gsVertical);
  EXPECT_EQ(fresh.BorderLines(), blAll);
  EXPECT_EQ(fresh.Color(), fresh.BeginColor());
  EXPECT_EQ(fresh.BevelInner(), bvNone);
  EXPECT_EQ(fresh.BevelOuter(), bvNone);
  EXPECT_EQ(fresh.BorderStyle(), bsNone);
  EXPECT_EQ(fresh.Alignment(), taCenter);
  EXPECT_EQ(fresh.BevelWidth(), 1);
}

TEST_F(PanelTest, NewPanelPaintsAVerticalGradientInsideABorder) {
  // Painted returns by value; binding the result to a const reference keeps the image alive to the
  // end of the test.
  const QImage& image = Painted();
  const int w = 185, h = 41, r = w - 1, b = h - 1;
  ASSERT_EQ(image.size(), QSize(w, h));
  const TColor begin = 0xDECFCF, end = 0xD2BDBD, border = 0xA57A7A;
  // Each channel moves on its own from begin to end, rounded by MulDiv. The differences are
  // negative here: red goes from 207 to 189, so step 255 adds -18 and arrives exactly at the end
  // colour.
  auto step = [&](int i) {
    return RGB(GetRValue(begin) + MulDiv(i, GetRValue(end) - GetRValue(begin), 255),
               GetGValue(begin) + MulDiv(i, GetGValue(end) - GetGValue(begin), 255),
               GetBValue(begin) + MulDiv(i, GetBValue(end) - GetBValue(begin), 255));
  };
  // The outermost rows and columns belong to the border, so the gradient is compared inside them,
  // at the left, in the middle and at the right.
  for (int y = 1; y < b; ++y)
    for (int x : {1, w / 2, r - 1}) ASSERT_EQ(At(x, y), step(StripAt(y, h))) << x << ", " << y;
  // The loops stop before r and b as the lines do. The corner at (r, 0) is painted by the right
  // line and the one at (0, b) by the bottom line, which leaves only (r, b) to the gradient.
  for (int x = 0; x < r; ++x) {
    EXPECT_EQ(At(x, 0), border) << x;
    EXPECT_EQ(At(x, b), border) << x;
  }
  for (int y = 0; y < b; ++y) {
    EXPECT_EQ(At(0, y), border) << y;
    EXPECT_EQ(At(r, y), border) << y;
  }
  EXPECT_EQ(At(r, b), step(StripAt(b, h)));  // the lines leave out their end points
  EXPECT_EQ(step(0), begin);
  EXPECT_EQ(step(255), end);
}

TEST_F(PanelTest, StripStylesShowTheLastStepCoveringEachColumnOrRow) {
  struct Case {
    int Length, First, Last;
  };
  // At 100 pixels strip 0 runs from 0 to 0 and is empty, strip 1 runs from 0 to 1, so the first
  // pixel shows step 1. At the other end strip 254 covers pixel 99 and strip 255 is empty. At 300
  // pixels strips 0 and 255 each have a pixel of their own.
  for (Case c : {Case{100, 1, 254}, Case{300, 0, 255}}) {
    BlackToWhite(gsHorizontal, c.Length, 20);
    EXPECT_EQ(At(0, 10), Grey(c.First)) << c.Length;
    EXPECT_EQ(At(c.Length - 1, 10), Grey(c.Last)) << c.Length;
    for (int x = 0; x < c.Length; ++x) ASSERT_EQ(At(x, 19), Grey(StripAt(x, c.Length))) << x;
    BlackToWhite(gsVertical, 20, c.Length);
    EXPECT_EQ(At(10, 0), Grey(c.First)) << c.Length;
    EXPECT_EQ(At(10, c.Length - 1), Grey(c.Last)) << c.Length;
    for (int y = 0; y < c.Length; ++y) ASSERT_EQ(At(0, y), Grey(StripAt(y, c.Length))) << y;
  }
}

TEST_F(PanelTest, CentreStylesMeetInTheMiddle) {
  // Half of 101 or 100 pixels makes 50 steps from begin to end, and the levels are MulDiv(step,
  // 255, 50): 250 for step 49 and 245 for step 48.
  const TColor nextToEnd = Grey(MulDiv(49, 255, 50)), twoFromEnd = Grey(MulDiv(48, 255, 50));
  BlackToWhite(gsVerticalCenter, 30, 101);
  EXPECT_EQ(At(5, 0), clBlack);
  EXPECT_EQ(At(5, 100), clBlack);
  EXPECT_EQ(At(5, 50), clWhite);
  EXPECT_EQ(At(5, 49), nextToEnd);
  EXPECT_EQ(At(5, 51), nextToEnd);
  // An even length has no single middle row: both 49 and 50 show the end colour, and step 49 is
  // lost beneath them, so the neighbours are already at step 48.
  BlackToWhite(gsVerticalCenter, 30, 100);
  EXPECT_EQ(At(29, 49), clWhite);
  EXPECT_EQ(At(29, 50), clWhite);
  EXPECT_EQ(At(29, 48), twoFromEnd);  // step 49 is covered by step 50 on both rows
  EXPECT_EQ(At(29, 51), twoFromEnd);
  EXPECT_EQ(At(29, 99), clBlack);
  // The same steps across the columns: one white column in the middle for 101 pixels, two for 100.
  BlackToWhite(gsHorizontalCenter, 101, 30);
  EXPECT_EQ(At(0, 5), clBlack);
  EXPECT_EQ(At(100, 5), clBlack);
  EXPECT_EQ(At(50, 5), clWhite);
  EXPECT_EQ(At(51, 5), nextToEnd);
  BlackToWhite(gsHorizontalCenter, 100, 30);
  EXPECT_EQ(At(49, 29), clWhite);
  EXPECT_EQ(At(50, 29), clWhite);
  EXPECT_EQ(At(51, 29), twoFromEnd);
  EXPECT_EQ(At(48, 29), twoFromEnd);
}

TEST_F(PanelTest, ShapeStylesRunFromBeginOutsideToEndInTheCentre) {
  for (TGradientStyle style : {gsElliptic, gsRectangle}) {
    BlackToWhite(style, 200, 120);
    // Bounds rather than exact levels: the corners must be close to black and the centre close to
    // white. Reading red is enough, since the gradient is grey.
    for (TPoint corner : {Point(0, 0), Point(199, 0), Point(0, 119), Point(199, 119)})
      EXPECT_LT(GetRValue(At(corner.X, corner.Y)), 16) << style;
    EXPECT_GT(GetRValue(At(100, 60)), 240) << style;
    // Lighter step by step towards the centre, from every side (the last few steps, at the
    // very centre, fall on truncated boxes).
    for (int x = 1; x <= 95; ++x) ASSERT_LE(GetRValue(At(x - 1, 60)), GetRValue(At(x, 60))) << style << " " << x;
    for (int x = 198; x >= 105; --x) ASSERT_LE(GetRValue(At(x + 1, 60)), GetRValue(At(x, 60))) << style << " " << x;
    // Equal neighbours are allowed, because one step can be wider than a pixel; only a darker
    // pixel further in is wrong.
    for (int y = 1; y <= 55; ++y) ASSERT_LE(GetRValue(At(100, y - 1)), GetRValue(At(100, y))) << style << " " << y;
  }
}

TEST_F(PanelTest, EqualColoursFillEveryStyleUniformly) {
  panel->SetBorderLines(blNone);
  const TColor colour = RGB(40, 120, 200);
  Uniform(colour);
  // The default size, one with both sides longer than the 256 strips, so that each strip is at
  // least a pixel wide, and the smallest panel possible.
  for (QSize size : {QSize(185, 41), QSize(520, 300), QSize(1, 1)}) {
    panel->SetBounds(0, 0, size.width(), size.height());
    for (TGradientStyle style : kAllStyles) {
      // The centre styles spread their steps over half the length, and half of a single pixel
      // leaves none. Looking at the height is enough because 1 x 1 is the only size this small.
      if (size.height() < 2 && (style == gsVerticalCenter || style == gsHorizontalCenter)) continue;
      panel->SetGradientStyle(style);
      const QImage& image = Painted();
      // Counted rather than asserted one by one, so a wrong style gives one message with the
      // number of stray pixels.
      int others = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) others += FromQColor(QColor(image.pixel(x, y))) != colour;
      EXPECT_EQ(others, 0) << "style " << style << " at " << size.width() << " x " << size.height();
    }
  }
}

TEST_F(PanelTest, XpPaintsExactlyLikeElliptic) {
  panel->SetBounds(0, 0, 333, 177);
  panel->SetBeginColor(RGB(10, 200, 30));
  panel->SetEndColor(RGB(250, 20, 140));
  panel->SetGradientStyle(gsElliptic);
  // The copy owns its pixels, so painting the next style cannot alter the picture it is compared
  // with.
  const QImage elliptic = Painted().copy();
  panel->SetGradientStyle(gsXP);
  EXPECT_EQ(Painted(), elliptic);
}

TEST_F(PanelTest, SystemColourIsPaintedFromItsBytes) {
  panel->SetBorderLines(blNone);
  Uniform(clBtnFace);
  for (TGradientStyle style : kAllStyles) {
    panel->SetGradientStyle(style);
    Painted();
    // The low three bytes of the constant are used as red, green and blue as they stand; the
    // system's real button colour is not looked up.
    EXPECT_EQ(At(92, 20), RGB(0x0F, 0, 0)) << style;
    EXPECT_EQ(At(0, 0), RGB(0x0F, 0, 0)) << style;
  }
}

TEST_F(PanelTest, BorderLinesFollowTheTable) {
  struct Case {
    TBorderLines Lines;
    bool Top, Bottom, Left, Right;
  };
  const Case cases[] = {
      {blAll, true, true, true, true},          {blNone, false, false, false, false},
      {blNotLeft, true, true, false, true},     {blNotTop, false, true, true, true},
      {blNotBottom, true, false, true, true},   {blNotRight, true, true, true, false},
      {blHorizontal, true, true, false, false}, {blVertical, false, false, true, true},
  };
  // A white panel and red lines: an edge pixel tells at once whether its line was drawn.
  Uniform(clWhite);
  panel->SetBorderColor(clRed);
  const int r = panel->Width() - 1, b = panel->Height() - 1;
  for (const Case& c : cases) {
    panel->SetBorderLines(c.Lines);
    Painted();
    auto border = [&](bool drawn) { return drawn ? clRed : clWhite; };
    // The points lie well away from the corners, where a line of a neighbouring side could be
    // mistaken for the one under test.
    EXPECT_EQ(At(90, 0), border(c.Top)) << c.Lines;
    EXPECT_EQ(At(90, b), border(c.Bottom)) << c.Lines;
    EXPECT_EQ(At(0, 20), border(c.Left)) << c.Lines;
    EXPECT_EQ(At(r, 20), border(c.Right)) << c.Lines;
    // No line reaches the bottom right pixel, whichever sides are drawn.
    EXPECT_EQ(At(r, b), clWhite) << c.Lines;
  }
}

TEST_F(PanelTest, SingleBorderStyleDrawsNoBorderLines) {
  Uniform(clWhite);
  panel->SetBorderColor(clRed);
  panel->SetBorderStyle(bsSingle);
  for (TBorderLines lines : {blAll, blHorizontal, blVertical}) {
    // Values that would draw lines on different sides; with bsSingle none of them may show.
    panel->SetBorderLines(lines);
    const QImage& image = Painted();
    EXPECT_EQ(image.pixel(0, 20), image.pixel(5, 20)) << lines;
    EXPECT_EQ(At(90, 0), clWhite) << lines;
    EXPECT_EQ(At(panel->Width() - 1, 20), clWhite) << lines;
  }
}

TEST_F(PanelTest, RightJustifiedCaptionEndsInsideOneBevel) {
  const TColor fill = RGB(200, 220, 240);
  Uniform(fill);
  panel->SetBorderLines(blNone);
  panel->SetBevelOuter(bvRaised);
  panel->SetBevelWidth(2);
  panel->SetAlignment(taRightJustify);
  panel->SetCaption("Gradient");
  TFont font = panel->Font();
  // One font value serves both the panel and the comparison bitmap, so the two texts can differ
  // only in their place.
  font.Color = clBlack;
  panel->SetFont(font);
  const QImage& image = Painted();
  const int w = image.width(), h = image.height();

  // The same text written on its own at the place the rule gives.
  TBitmap expected;
  expected.SetSize(w, h);
  TCanvas& c = expected.Canvas();
  c.Brush.Color = fill;
  c.FillRect(Rect(0, 0, w, h));
  c.Font = font;
  // Clear, so that TextOut leaves the fill between the letters as the panel shows it.
  c.Brush.Style = bsClear;
  // The text ends one bevel width, 2 pixels, before the right edge and is centred in the height.
  c.TextOut(w - c.TextWidth("Gradient") - 2, (h - c.TextHeight("Gradient")) / 2, "Gradient");
  int textPixels = 0;
  // Starts and ends 2 pixels in, since the comparison bitmap has no bevel; the bevel is checked on
  // its own below.
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      ASSERT_EQ(image.pixel(x, y), expected.Pixels().Row(y)[x]) << x << ", " << y;
      textPixels += image.pixel(x, y) != ToQColor(fill).rgb();
    }
  // Without this, two pictures that both lack the text would pass.
  EXPECT_GT(textPixels, 20);
  for (int k : {0, 1}) {
    EXPECT_EQ(At(k, h / 2), clWhite);  // raised: highlight at the top left
    EXPECT_EQ(At(w / 2, k), clWhite);
    EXPECT_EQ(At(w - 1 - k, h / 2), clGray);  // shadow at the bottom right
    EXPECT_EQ(At(w / 2, h - 1 - k), clGray);
  }
}

TEST_F(PanelTest, TwoBevelsNestAndTheBorderFramesTheOuterEdge) {
  Uniform(RGB(200, 220, 240));
  panel->SetBorderColor(clRed);
  panel->SetBevelOuter(bvRaised);
  panel->SetBevelInner(bvLowered);
  panel->SetBevelWidth(2);
  Painted();
  const int w = panel->Width(), h = panel->Height();
  // With two bevels of width 2, the columns from the left are the border at 0, which covers the
  // first ring of the outer bevel, its second ring at 1, the inner bevel at 2 and 3, and the fill
  // from 4. The right side mirrors this with highlight and shadow exchanged.
  EXPECT_EQ(At(w - 1, h / 2), clRed);
  EXPECT_EQ(At(w / 2, h - 1), clRed);
  EXPECT_EQ(At(0, h / 2), clRed);
  EXPECT_EQ(At(1, h / 2), clWhite);  // the outer bevel's second ring
  EXPECT_EQ(At(2, h / 2), clGray);   // lowered inner bevel: shadow at the top left
  EXPECT_EQ(At(3, h / 2), clGray);
  EXPECT_EQ(At(w - 3, h / 2), clWhite);  // and highlight at the bottom right
  EXPECT_EQ(At(w - 4, h / 2), clWhite);
  EXPECT_EQ(At(w - 2, h / 2), clGray);
  EXPECT_EQ(At(4, h / 2), RGB(200, 220, 240));
}

TEST_F(PanelTest, BeginColorSetsColorButNotTheOtherWayRound) {
  panel->SetBeginColor(clYellow);
  EXPECT_EQ(panel->Color(), clYellow);
  panel->SetColor(clAqua);
  EXPECT_EQ(panel->BeginColor(), clYellow);
  EXPECT_EQ(panel->Color(), clAqua);
}

// For counting paints that come from the event loop. A second panel, the sentinel, stands clear of
// the first and tells when a round of painting is over, so a test can also prove that no paint
// happened.
class RepaintTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    sentinel = new TziRPanelGrad(form);
    sentinel->SetParent(form);
    sentinel->SetBounds(300, 30, 50, 50);
    // Works off the paints left over from showing the form, so they are not counted against a
    // test.
    Settle();
  }
  // Waits until a pending paint of the form has happened: the sentinel, marked now, is
  // painted in the same cycle as anything else that was marked before.
  void Settle() {
    // Read before the sentinel is marked; the wait then runs the event loop until a paint has come
    // that is newer than this count.
    int before = sentinel->PaintCount();
    sentinel->Invalidate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sentinel->PaintCount() > before; }));
  }
  TziRPanelGrad* sentinel = nullptr;
};

TEST_F(RepaintTest, WritingTheCurrentValueDoesNotRepaint) {
  const int before = panel->PaintCount();
  panel->SetBeginColor(panel->BeginColor());
  panel->SetEndColor(panel->EndColor());
  panel->SetBorderColor(panel->BorderColor());
  panel->SetGradientStyle(panel->GradientStyle());
  panel->SetBorderLines(panel->BorderLines());
  panel->SetMoveWho(mwSelf);  // stored only, even when it changes
  // Gives a wrongly marked panel the chance to be painted; comparing the counts without it would
  // prove nothing.
  Settle();
  EXPECT_EQ(panel->PaintCount(), before);
}

TEST_F(RepaintTest, EachChangedValueMarksThePanelForTheNextPaint) {
  // Every value differs from the default of its property, as otherwise the setter would rightly do
  // nothing.
  const std::vector<std::function<void()>> writes = {
      [&] { panel->SetBeginColor(clRed); },       [&] { panel->SetEndColor(clBlue); },
      [&] { panel->SetBorderColor(clGreen); },    [&] { panel->SetGradientStyle(gsXP); },
      [&] { panel->SetBorderLines(blVertical); },
  };
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const int before = panel->PaintCount();
    writes[i]();
    EXPECT_EQ(panel->PaintCount(), before) << i;  // not at once
    Settle();
    // Exactly one more: the change led to a single paint, and it came from the event loop rather
    // than from the setter.
    EXPECT_EQ(panel->PaintCount(), before + 1) << i;
  }
}

TEST_F(PanelTest, ColourSchemeTurnsOnDoubleBufferingAndKeepsTheColours) {
  // The colour that the scheme replaces on a knob; the panel has to keep it.
  panel->SetBeginColor(clBtnFace);
  ASSERT_FALSE(panel->DoubleBuffered());
  ApplyColourScheme(form);
  EXPECT_TRUE(panel->DoubleBuffered());
  EXPECT_EQ(panel->BeginColor(), clBtnFace);
  EXPECT_EQ(panel->Color(), clBtnFace);
  EXPECT_EQ(panel->EndColor(), 0xD2BDBDu);
  EXPECT_EQ(panel->BorderColor(), 0xA57A7Au);
}

TEST_F(PanelTest, StoredFormReadsBackItsValues) {
  panel->SetName("PanelGrad1");
  panel->SetMoveWho(mwParent);
  panel->SetBeginColor(clBtnFace);
  // A colour without a name, to get the hexadecimal form into the text. The apostrophe in the
  // caption below does the same for the doubled quote.
  panel->SetEndColor(0x123456);
  panel->SetBorderColor(clNavy);
  panel->SetGradientStyle(gsHorizontalCenter);
  panel->SetBorderLines(blNotTop);
  panel->SetAlignment(taLeftJustify);
  panel->SetBevelOuter(bvLowered);
  panel->SetBevelWidth(3);
  panel->SetBorderStyle(bsSingle);
  panel->SetCaption("It's here");
  panel->SetAnchors(TAnchors(akLeft | akBottom));
  const std::string text = WriteComponentText(panel);
  // rfind with start 0 can match only at the very beginning, so this is a test for a prefix: 0 if
  // the text starts this way, npos if not. What follows the caption is covered by the comparison
  // at the end of the test.
  EXPECT_EQ(text.rfind("object PanelGrad1: TziRPanelGrad\n"
                       "  Left = 20\n"
                       "  Top = 30\n"
                       "  Width = 185\n"
                       "  Height = 41\n"
                       "  MoveWho = mwParent\n"
                       "  BeginColor = clBtnFace\n"
                       "  EndColor = $00123456\n"
                       "  BorderColor = clNavy\n"
                       "  GradientStyle = gsHorizontalCenter\n"
                       "  BorderLines = blNotTop\n"
                       "  Alignment = taLeftJustify\n"
                       "  Anchors = [akLeft, akBottom]\n"
                       "  BevelOuter = bvLowered\n"
                       "  BevelWidth = 3\n"
                       "  BorderStyle = bsSingle\n"
                       "  DragMode = dmManual\n"
                       "  Caption = 'It''s here'\n",
                       0),
            0u)
      << text;

  TziRPanelGrad copy(nullptr);
  // The copy has neither owner nor parent, so everything it knows, its name included, comes from
  // the text.
  ReadComponentText(text, &copy);
  EXPECT_EQ(copy.MoveWho(), mwParent);
  EXPECT_EQ(copy.BeginColor(), clBtnFace);
  EXPECT_EQ(copy.EndColor(), 0x123456u);
  EXPECT_EQ(copy.BorderColor(), clNavy);
  EXPECT_EQ(copy.GradientStyle(), gsHorizontalCenter);
  EXPECT_EQ(copy.BorderLines(), blNotTop);
  EXPECT_EQ(copy.Alignment(), taLeftJustify);
  EXPECT_EQ(copy.BevelOuter(), bvLowered);
  EXPECT_EQ(copy.BevelWidth(), 3);
  EXPECT_EQ(copy.BorderStyle(), bsSingle);
  EXPECT_EQ(copy.Caption(), "It's here");
  EXPECT_EQ(copy.Anchors(), TAnchors(akLeft | akBottom));
  EXPECT_EQ(copy.BoundsRect(), panel->BoundsRect());
  EXPECT_EQ(WriteComponentText(&copy), text);
}

TEST_F(PanelTest, NewPanelStoresItsOwnPropertiesAndTheUndeclaredOnes) {
  TziRPanelGrad fresh(nullptr);
  // BevelOuter, DragMode and Caption are written even with these values, while Alignment, Anchors,
  // BevelWidth and BorderStyle, which the changed panel above stores, are left out.
  EXPECT_EQ(WriteComponentText(&fresh),
            "object ziRPanelGrad: TziRPanelGrad\n"
            "  Left = 0\n"
            "  Top = 0\n"
            "  Width = 185\n"
            "  Height = 41\n"
            "  MoveWho = mwNone\n"
            "  BeginColor = $00DECFCF\n"
            "  EndColor = $00D2BDBD\n"
            "  BorderColor = $00A57A7A\n"
            "  GradientStyle = gsVertical\n"
            "  BorderLines = blAll\n"
            "  BevelOuter = bvNone\n"
            "  DragMode = dmManual\n"
            "  Caption = ''\n"
            "end\n");
}

// ---- dragging

// Every pixel of the surface is as it was taken, except the dotted frame of the outline,
// inverted.
void ExpectOnlyOutline(const TDrawingSurface& surface, const TRect& outline) {
  const TRect area = surface.Bounds();
  int wrong = 0, dots = 0;
  for (int y = area.Top; y < area.Bottom; ++y)
    for (int x = area.Left; x < area.Right; ++x) {
      // The first part picks the four lines, which alone would cross the whole surface; the second
      // cuts them to the rectangle. Right and Bottom lie one past the last pixel.
      bool onFrame = (x == outline.Left || x == outline.Right - 1 || y == outline.Top || y == outline.Bottom - 1) &&
                     x >= outline.Left && x < outline.Right && y >= outline.Top && y < outline.Bottom;
      // Every other pixel, by the parity of its place on the surface and not along the frame: for
      // a panel at (20, 30) the corner is a dot, since 50 is even, and (21, 30) is not.
      bool dot = onFrame && ((x + y) & 1) == 0;
      dots += dot;
      TColor expected = dot ? surface.OriginalPixel(x, y) ^ 0xFFFFFFu : surface.OriginalPixel(x, y);
      wrong += surface.Pixel(x, y) != expected;
    }
  // An outline that lies wholly outside the surface would otherwise pass without a single dot.
  EXPECT_GT(dots, 0);
  EXPECT_EQ(wrong, 0);
}

TRect Shifted(TRect r, int dx, int dy) { return Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy); }

// Mouse helpers with points relative to the panel. The panel stays put until the release, so the
// travel is simply the last point minus the pressed one.
class DragTest : public PanelTest {
 protected:
  void Press(Qt::MouseButton b, QPoint p) { QTest::mousePress(QtWidgetOf(panel), b, {}, p); }
  void Move(QPoint p) { QTest::mouseMove(QtWidgetOf(panel), p); }
  void Release(Qt::MouseButton b, QPoint p) { QTest::mouseRelease(QtWidgetOf(panel), b, {}, p); }
};

TEST_F(DragTest, SelfMovesByThePointersTravelAtTheRelease) {
  panel->SetMoveWho(mwSelf);
  const TRect start = panel->BoundsRect();
  Press(Qt::LeftButton, {10, 10});
  // Valid only while the drag lasts: after the release DragSurface gives null, and this pointer is
  // not used again.
  const TDrawingSurface* surface = panel->DragSurface();
  ASSERT_NE(surface, nullptr);
  EXPECT_FALSE(surface->IsScreen());
  EXPECT_EQ(surface->Bounds(), form->ClientRect());
  ExpectOnlyOutline(*surface, start);
  EXPECT_TRUE(panel->MouseCapture());

  // Two moves, so that the check of the whole surface also finds an outline left behind at the
  // first place.
  Move({25, 14});
  Move({40, 20});
  ExpectOnlyOutline(*surface, Shifted(start, 30, 10));
  EXPECT_EQ(panel->BoundsRect(), start);  // nothing moves during the drag
  // The outline shows on the form, over its children.
  const QImage shown = QtWidgetOf(form)->grab().toImage();
  EXPECT_EQ(FromQColor(QColor(shown.pixel(start.Left + 30, start.Top + 10))),
            surface->Pixel(start.Left + 30, start.Top + 10));
  // The corner of the outline is at (50, 40), where the sum is even, so it is a dot and must
  // differ from the pixel underneath.
  EXPECT_NE(surface->Pixel(start.Left + 30, start.Top + 10), surface->OriginalPixel(start.Left + 30, start.Top + 10));

  Release(Qt::LeftButton, {40, 20});
  EXPECT_EQ(panel->BoundsRect(), Shifted(start, 30, 10));
  EXPECT_EQ(panel->DragSurface(), nullptr);
  EXPECT_FALSE(panel->MouseCapture());
  EXPECT_TRUE(QtWidgetOf(panel)->isVisible());
  EXPECT_TRUE(QtWidgetOf(form)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size() == 1);  // the overlay is gone
}

TEST_F(DragTest, NothingMovesForARightDragNoneOrAReleaseAtThePressPoint) {
  const TRect start = panel->BoundsRect();
  int hides = 0;
  // Counts the Hide events of the panel, which would reveal it being hidden and shown again even
  // if its bounds end up the same. Returning false lets the events go on to the panel.
  struct HideCounter : QObject {
    int* count;
    explicit HideCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide) ++*count;
      return false;
    }
  } counter(&hides);
  QtWidgetOf(panel)->installEventFilter(&counter);

  panel->SetMoveWho(mwSelf);
  Press(Qt::RightButton, {10, 10});
  EXPECT_EQ(panel->DragSurface(), nullptr);
  Move({40, 20});
  Release(Qt::RightButton, {40, 20});
  EXPECT_EQ(panel->BoundsRect(), start);

  Press(Qt::LeftButton, {10, 10});
  Move({40, 20});
  // Back at the pressed point the travel is zero: the drag did take place, yet nothing may move.
  Move({10, 10});
  Release(Qt::LeftButton, {10, 10});
  EXPECT_EQ(panel->BoundsRect(), start);
  EXPECT_EQ(panel->DragSurface(), nullptr);

  panel->SetMoveWho(mwNone);
  Press(Qt::LeftButton, {10, 10});
  EXPECT_EQ(panel->DragSurface(), nullptr);  // no outline
  EXPECT_FALSE(panel->MouseCapture());
  Move({40, 20});
  Release(Qt::LeftButton, {40, 20});
  EXPECT_EQ(panel->BoundsRect(), start);
  EXPECT_EQ(hides, 0);
  // The panel lives until TearDown, longer than this local counter.
  QtWidgetOf(panel)->removeEventFilter(&counter);
}

TEST_F(DragTest, ReleaseOfAnotherButtonEndsTheDragWithoutMoving) {
  panel->SetMoveWho(mwSelf);
  const TRect start = panel->BoundsRect();
  Press(Qt::LeftButton, {10, 10});
  Move({40, 20});
  Press(Qt::RightButton, {40, 20});
  // The left button is still down, but releasing another one ends the drag. The later left release
  // finds no drag and must not move the panel either.
  Release(Qt::RightButton, {40, 20});
  EXPECT_EQ(panel->DragSurface(), nullptr);
  EXPECT_FALSE(panel->MouseCapture());
  Move({60, 30});
  Release(Qt::LeftButton, {60, 30});
  EXPECT_EQ(panel->BoundsRect(), start);
}

TEST_F(DragTest, MouseEventsFireBeforeTheDragLogic) {
  panel->SetMoveWho(mwSelf);
  std::vector<std::string> seen;
  panel->OnMouseDown = [&](TObject* sender, TMouseButton b, TShiftState, int x, int y) {
    EXPECT_EQ(sender, panel);
    EXPECT_EQ(b, mbLeft);
    // The surface does not exist yet in OnMouseDown, and in OnMouseUp it still does, with the
    // panel at its old place: the handlers run before the drag starts and before it is finished.
    EXPECT_EQ(panel->DragSurface(), nullptr);
    seen.push_back("down " + std::to_string(x) + "," + std::to_string(y));
  };
  panel->OnMouseMove = [&](TObject*, TShiftState shift, int x, int y) {
    EXPECT_TRUE(shift & ssLeft);
    seen.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  };
  panel->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
    EXPECT_NE(panel->DragSurface(), nullptr);
    EXPECT_EQ(panel->Left(), 20);
    seen.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  };
  Press(Qt::LeftButton, {5, 6});
  Move({9, 8});
  Release(Qt::LeftButton, {9, 8});
  EXPECT_EQ(seen, (std::vector<std::string>{"down 5,6", "move 9,8", "up 9,8"}));
  // The travel from (5, 6) to (9, 8) is 4 to the right, so Left goes from 20 to 24 once the
  // handler has returned.
  EXPECT_EQ(panel->Left(), 24);
}

TEST_F(DragTest, ParentInsideAFormIsOutlinedOnTheFormAndMoves) {
  auto* host = new TCustomPanel(form);
  host->SetParent(form);
  host->SetBounds(100, 80, 300, 200);
  panel->SetParent(host);
  panel->SetBounds(10, 20, 120, 50);
  panel->SetMoveWho(mwParent);
  // The panel was given a new parent after the form was shown, so the test waits for it to be
  // visible before sending mouse events.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QtWidgetOf(panel)->isVisible(); }));
  Press(Qt::LeftButton, {10, 10});
  ASSERT_NE(panel->DragSurface(), nullptr);
  EXPECT_EQ(panel->DragSurface()->Bounds(), form->ClientRect());
  Move({-20, 35});
  // The travel is (-20 - 10, 35 - 10), or -30 and 25, which takes the host from (100, 80, 400,
  // 280) to this rectangle in the coordinates of the form. The panel's own bounds are relative to
  // the host and stay the same.
  ExpectOnlyOutline(*panel->DragSurface(), Rect(70, 105, 370, 305));
  Release(Qt::LeftButton, {-20, 35});
  EXPECT_EQ(host->BoundsRect(), Rect(70, 105, 370, 305));
  EXPECT_EQ(panel->BoundsRect(), Rect(10, 20, 130, 70));
}

TEST_F(DragTest, ParentFormIsOutlinedOnTheScreenAndMoves) {
  // Without a frame, so that the form's bounds are the same before and after it is shown.
  ShowFormWithPanel(Qt::Window | Qt::FramelessWindowHint);
  panel->SetMoveWho(mwParent);
  QtWidgetOf(form)->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(QtWidgetOf(form)));
  // The drag begins only once the toolkit, too, takes this form for the active one.
  ASSERT_EQ(ActiveForm(), form);
  const TRect start = form->BoundsRect();
  Press(Qt::LeftButton, {10, 10});
  const TDrawingSurface* surface = panel->DragSurface();
  ASSERT_NE(surface, nullptr);
  // The form itself is to move, so its outline cannot be drawn inside it: the surface is the
  // screen, and the outline is given in the form's own bounds.
  EXPECT_TRUE(surface->IsScreen());
  Move({40, 20});
  ExpectOnlyOutline(*surface, Shifted(start, 30, 10));
  Release(Qt::LeftButton, {40, 20});
  EXPECT_EQ(panel->DragSurface(), nullptr);
  EXPECT_EQ(form->Left(), start.Left + 30);
  EXPECT_EQ(form->Top(), start.Top + 10);
  EXPECT_TRUE(QtWidgetOf(form)->isVisible());
}

}  // namespace
