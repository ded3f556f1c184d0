// The plain paragraphs of an RTF document, as the Read Me window shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RichText.h"

namespace {

// Turns RTF sources into paragraphs with RtfParagraphs and compares the whole list with the one
// expected, in UTF-8, so a missing, extra or empty paragraph fails just as wrong text does. The
// parameterized test runs once for each case, and sources without text are checked apart. The test
// names come from the case's index; the description is there for the reader.
struct RtfCase {
  const char* what;
  std::string rtf;
  std::vector<std::string> paragraphs;
};

class RtfParagraphsTest : public testing::TestWithParam<RtfCase> {};

TEST_P(RtfParagraphsTest, GivesTheTextOfEachParagraph) {
  EXPECT_EQ(RtfParagraphs(GetParam().rtf), GetParam().paragraphs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfParagraphsTest,
    testing::Values(
        RtfCase{"tables and ignorable groups hold no text",
                "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\*\\generator Writer;}"
                "{\\info{\\title T}}Body\\par}",
                {"Body"}},
        RtfCase{"a word's blank delimiter is no text, a second blank is",
                "{\\rtf1 {\\b bold}  and\\i0 plain\\par}", {"bold  andplain"}},
        RtfCase{"formatting inside a paragraph, groups closed mid-way",
                "{\\rtf1 A {\\b B {\\i C}} D\\par E\\par}", {"A B C D", "E"}},
        RtfCase{"escaped signs", "{\\rtf1 a\\\\b \\{c\\}\\par}", {"a\\b {c}"}},
        RtfCase{"windows-1252 by hex and by raw byte", "{\\rtf1 caf\\'e9 \\'80 \xe9\\par}",
                {"caf\xc3\xa9 \xe2\x82\xac \xc3\xa9"}},
        RtfCase{"\\u with its replacement skipped, \\uc0 and a surrogate pair",
                "{\\rtf1 x\\u8364?y{\\uc0\\u8364 z}\\u-10179?\\u-8704?\\par}",
                {"x\xe2\x82\xacy\xe2\x82\xacz\xf0\x9f\x98\x80"}},
        RtfCase{"tab, bullet and quotes", "{\\rtf1 {\\bullet}\\tab item \\ldblquote q\\rdblquote\\par}",
                {"\xe2\x80\xa2 item \xe2\x80\x9cq\xe2\x80\x9d"}},
        RtfCase{"line ends in the source are no text, \\line ends a line",
                "{\\rtf1 one\r\ntwo\\line three\\par}", {"onetwo", "three"}},
        RtfCase{"space after a paragraph is an empty line; an indent two blanks; \\pard resets both",
                "{\\rtf1\\pard\\sa120 Head\\par\\pard\\li240 item\\par\\pard plain\\par}",
                {"Head", "", "  item", "", "plain"}},
        RtfCase{"text after the last \\par, and a document cut short",
                "{\\rtf1 first\\par last {\\b cut", {"first", "last cut"}},
        RtfCase{"a stray closing brace and a lone backslash at the end", "}a\\par}}\\", {"a"}},
        RtfCase{"a picture's data and \\bin bytes are left out",
                "{\\rtf1 a{\\pict\\pngblip 89504e47}b\\bin3 {}}c{\\*\\shp x}d\\par}", {"abcd"}}),
    [](const testing::TestParamInfo<RtfCase>& info) { return "Case" + std::to_string(info.index); });

// Expects a list with no element, not a list with one empty string, which would be an empty line
// in the window.
TEST(RtfParagraphs, EmptyOrTextlessDocumentGivesNoParagraph) {
  EXPECT_TRUE(RtfParagraphs("").empty());
  EXPECT_TRUE(RtfParagraphs("{\\rtf1{\\fonttbl{\\f0 Arial;}}}").empty());
}

}  // namespace
