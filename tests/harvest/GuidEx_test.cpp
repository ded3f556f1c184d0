/*
 * Checks that fresh GUID texts have the registry form and do not repeat within 100 draws, and that
 * a GUID with known fields is laid out digit by digit.
 */
#include "harvest/GuidEx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <regex>
#include <set>

#include "tests/common/WixSupport.h"

namespace {

using testing_support::GuidPattern;

TEST(GuidEx, TextIsTheRegistryForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string text = NewGuidText();
    EXPECT_TRUE(std::regex_match(text, GuidPattern)) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(GuidEx, TextShowsEveryField) {
  platform::Guid guid;
  guid.Data1 = 0x0123ABCD;
  guid.Data2 = 0x00EF;
  guid.Data3 = 0x4A5B;
  // The first two bytes form the fourth group, 8C0D, and the other six the last one; Data2 shows
  // that leading zeros stay, 0x00EF giving 00EF.
  const std::uint8_t tail[8] = {0x8C, 0x0D, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB};
  std::copy(std::begin(tail), std::end(tail), guid.Data4);
  EXPECT_EQ(TGuidEx::GuidToText(guid), "{0123ABCD-00EF-4A5B-8C0D-0123456789AB}");
}

}  // namespace
