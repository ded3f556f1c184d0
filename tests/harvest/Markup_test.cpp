// Attribute values read from one start tag: the first of a name, and the preferred of two
// names wherever it stands.
#include <gtest/gtest.h>

#include <string>

#include "harvest/Markup.h"

namespace {

TEST(TagAttributes, ReadTheValueByNameAndPreferLongNameWhereverItStands) {
  struct Case {
    const char* tag;
    int which;  // 1: LongName, 2: Name, 0: neither
    const char* value;
  };
  const Case cases[] = {
      {R"(<File Id="a" Name="A~1.TXT" LongName="a long.txt" />)", 1, "a long.txt"},
      {R"(<File LongName='a long.txt' Name="A~1.TXT">)", 1, "a long.txt"},
      {R"(<File Id="a" Name="a.txt" Source="x\a.txt" />)", 2, "a.txt"},
      {R"(<File Name="first" Name="second" />)", 2, "first"},
      {R"(<File NameX="no" XName="no" />)", 0, ""},
      {R"(<File Id="a" Name=bare.txt>)", 2, "bare.txt"},
      {R"(<Directory>)", 0, ""},
  };
  for (const Case& c : cases) {
    int which = -1;
    EXPECT_EQ(PreferredTagAttribute(c.tag, "LongName", "Name", which), c.value) << c.tag;
    EXPECT_EQ(which, c.which) << c.tag;
    bool found = false;
    const std::string_view name = TagAttribute(c.tag, "Name", found);
    EXPECT_EQ(found, c.which == 2 || std::string(c.tag).find(" Name=") != std::string::npos) << c.tag;
    if (c.which == 2) {
      EXPECT_EQ(name, c.value) << c.tag;
    }
  }
}

// Names fold as Windows compares them: letters to upper case, eight ASCII bytes at a time
// and the rest one by one, whatever the run's length and where a non-ASCII letter falls.
TEST(FoldedNames, UpperCaseEveryLetterAcrossRunsOfAnyLength) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"a", "A"},
      {"abcdefgh", "ABCDEFGH"},
      {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {"@AZ[`az{~ 09_.-\x7f", "@AZ[`AZ{~ 09_.-\x7f"},
      {"Module 00.dll", "MODULE 00.DLL"},
      {"r\xc3\xa9sum\xc3\xa9 of the yearly plan.txt", "R\xc3\x89SUM\xc3\x89 OF THE YEARLY PLAN.TXT"},
      {"abcdefg\xc3\xa4" "bcdefgh", "ABCDEFG\xc3\x84" "BCDEFGH"},
      {"\xff bad byte, then text", "\xff BAD BYTE, THEN TEXT"},
  };
  for (const auto& [name, folded] : cases) {
    std::string out = "kept ";
    AppendFoldedName(out, name);
    EXPECT_EQ(out, std::string("kept ") + folded) << name;
  }
}

}  // namespace
