// Telling well-formed UTF-8 from other bytes (the Windows runner reads any other line in the
// console's code page).
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(IsValidUtf8, TakesWellFormedTextOnlyAndAnUnfinishedEndWhenAsked) {
  for (const char* text : {"", "plain",
                           "Donn\xC3\xA9"
                           "es",
                           "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xEF\xBF\xBD", "\xF4\x8F\xBF\xBF"})
    EXPECT_TRUE(platform::IsValidUtf8(text)) << text;
  for (const char* text : {"\x82", "Donn\x82s", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                           "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xC3", "a\xE2\x82", "\xC3\x28"})
    EXPECT_FALSE(platform::IsValidUtf8(text)) << text;
  // Cut inside a character: a well-formed start counts when the end may be unfinished.
  for (const char* text : {"a\xC3", "a\xE2\x82", "\xF0\x9F\x98", "\xE0", "\xF0", "\xED", "\xF4\x8F"})
    EXPECT_TRUE(platform::IsValidUtf8(text, true)) << text;
  for (const char* text :
       {"\xE0\x80", "\xF0\x80", "\xED\xA0", "\xF4\x90", "\xC3\x28", "\x82", "\xFF", "\xC3\xA9\x80"})
    EXPECT_FALSE(platform::IsValidUtf8(text, true)) << text;
}

}  // namespace
