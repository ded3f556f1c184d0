// MulDiv's rounding and the colour helpers.
#include <gtest/gtest.h>

#include <climits>

#include "toolkit/Types.h"

namespace {

// Checks MulDiv against a table of A * B / C with the expected result, then how colours are packed
// into bytes and resolved to RGB.
struct MulDivCase {
  int A, B, C, Expected;
};

class MulDivTest : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTest, RoundsHalvesAwayFromZero) {
  const MulDivCase& m = GetParam();
  EXPECT_EQ(MulDiv(m.A, m.B, m.C), m.Expected) << m.A << " * " << m.B << " / " << m.C;
}

// A half goes away from zero whatever the signs: 5 * 1 / -2 is -2.5 and gives -3. A divisor of 0
// and a result that does not fit an int both give -1, which is also a valid result, as for -1 * 1
// / 2. INT_MIN * -1 is too large by just one.
INSTANTIATE_TEST_SUITE_P(Cases, MulDivTest,
                         ::testing::Values(MulDivCase{1, 1, 2, 1},    // a half rounds up ...
                                           MulDivCase{-1, 1, 2, -1},  // ... and down below zero
                                           MulDivCase{1, -1, 2, -1}, MulDivCase{-1, -1, 2, 1}, MulDivCase{5, 1, -2, -3},
                                           MulDivCase{-5, 1, -2, 3}, MulDivCase{1, 1, 3, 0}, MulDivCase{2, 1, 3, 1},
                                           MulDivCase{-2, 1, 3, -1}, MulDivCase{254, -15, 255, -15},  // -14.94
                                           MulDivCase{1, 100, 256, 0},                                // 0.39
                                           MulDivCase{3, 100, 256, 1},                                // 1.17
                                           MulDivCase{128, 1, 256, 1},                                // 0.5
                                           MulDivCase{0, 7, 3, 0},
                                           MulDivCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // the product needs 64 bits
                                           MulDivCase{INT_MAX, 2, 4, 1073741824},           // 1073741823.5
                                           MulDivCase{INT_MIN, 1, 1, INT_MIN}, MulDivCase{7, 3, 0, -1},  // no divisor
                                           MulDivCase{0, 0, 0, -1}, MulDivCase{-7, 3, 0, -1},
                                           MulDivCase{INT_MAX, INT_MAX, 1, -1},  // overflow
                                           MulDivCase{INT_MIN, -1, 1, -1}));

TEST(ColourTest, BytesAreRedGreenBlueFromTheLowEnd) {
  // 222 is 0xDE and 207 is 0xCF, so blue stands in the highest of the three bytes.
  EXPECT_EQ(RGB(207, 207, 222), 0xDECFCFu);
  EXPECT_EQ(GetRValue(0xD2BDBD), 0xBD);
  EXPECT_EQ(GetGValue(0xD2BDBD), 0xBD);
  EXPECT_EQ(GetBValue(0xD2BDBD), 0xD2);
  // A system colour is not an RGB value: its low byte is its place in the table, so the parts mean
  // nothing until ColorToRGB has resolved it.
  EXPECT_EQ(GetRValue(clBtnFace), 0x0F);
  EXPECT_EQ(GetBValue(clBtnFace), 0x00);
}

TEST(ColourTest, SystemColoursResolveFromTheFixedTable) {
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xC8D0D4u);
  EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack);  // beyond the table
  EXPECT_EQ(ColorToRGB(0x00123456), 0x123456u);
  // The top byte is dropped and the lower three are kept.
  EXPECT_EQ(ColorToRGB(0x02123456), 0x123456u);
}

}  // namespace
