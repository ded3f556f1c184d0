/*
 * Checks the text helpers that cut fields out of delimited lines, read attribute values, replace
 * text, strip folders and filter identifiers, and the standard date formats. Field cutting is the
 * base: CsvField is run over a table of lines, and the attribute test works out its expected value
 * with DelimitedField before comparing both attribute readers with it. Folder stripping has one
 * set of cases for Windows and one for other systems. The date test changes settings shared by the
 * whole program and puts them back at its end.
 */
#include "support/CalcWorkUnit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FieldCase {
  std::string line;
  int field;
  std::string expected;
  friend void PrintTo(const FieldCase& c, std::ostream* out) { *out << '"' << c.line << "\" field " << c.field; }
};

class CsvFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(CsvFieldTest, TakesOneTrimmedField) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(CsvField(c.line, c.field), c.expected) << c.line << " field " << c.field;
}

// Fields count from 1, and a number outside the line gives an empty string, not an error. Quotes
// are removed wherever they stand, so b""c gives bc. For the last case the line is read as if it
// ended in a comma, and the open quote swallows that one too.
INSTANTIATE_TEST_SUITE_P(Fields, CsvFieldTest,
                         testing::Values(FieldCase{"64,120,80", 1, "64"}, FieldCase{"64,120,80", 2, "120"},
                                         FieldCase{"64,120,80", 3, "80"}, FieldCase{"64,120,80", 0, ""},
                                         FieldCase{"64,120,80", 4, ""}, FieldCase{"64,120,80", -1, ""},
                                         FieldCase{" 64 ,\t120 , 80 ", 2, "120"}, FieldCase{"a,\"b,c\",d", 2, "b,c"},
                                         FieldCase{"a,\"b,c\",d", 3, "d"}, FieldCase{"a,\"\",d", 2, ""},
                                         FieldCase{"a,b\"\"c,d", 2, "bc"}, FieldCase{"", 1, ""}, FieldCase{",,", 2, ""},
                                         // An odd quote runs to the end, taking the wrapping comma.
                                         FieldCase{"a,\"b,c", 2, "b,c,"}));

TEST(DelimitedField, SplitsAtAnyOneCharacter) {
  EXPECT_EQ(DelimitedField("a;b ; c", ";", 2), "b");
  EXPECT_EQ(DelimitedField("a;\"b;c\";d", ";", 2), "b;c");
  EXPECT_EQ(DelimitedField("a;b", ";", 3), "");
}

// AttributeValue reads as DelimitedField does: the second '"'-field after the first
// "name=", trimmed.
TEST(AttributeValue, IsTheSecondQuoteFieldAfterTheFirstNameEquals) {
  // The match is exact: "Id =" with a blank is passed over, so the second line gives the later
  // value. An unquoted value is not seen either, and the next quoted text, here that of Name, is
  // returned instead.
  const struct {
    const char* line;
    const char* value;
  } cases[] = {
      {"<Component Id=\"c0\" Guid=\"g\">", "c0"},
      {"<Component Guid=\"g\" Id = \"c0\" Id=\" spaced \">", "spaced"},
      {"<File Id \"x\" Name=\"n\" Id=\"f\"/>", "f"},
      {"<File Id=\"open", "open"},
      {"<File Id=unquoted Name=\"n\">", "n"},
      {"<File Name=\"n\">", ""},
      {"Id=", ""},
      {"xId=\"\"", ""},
  };
  for (const auto& c : cases) {
    const std::string line = c.line;
    const std::size_t at = line.find("Id=");
    // Starting one character into the name changes nothing, because everything before the first
    // quote is field 1: for Id="c0" the fields are d= and c0.
    const std::string reference =
        at == std::string::npos ? "" : DelimitedField(std::string_view(line).substr(at + 1, 9999), "\"", 2);
    EXPECT_EQ(reference, c.value) << line;
    EXPECT_EQ(AttributeValue("Id", line), reference) << line;
    EXPECT_EQ(AttributeValueView("Id", line), reference) << line;
  }
}

// A quote normally keeps delimiters together, as in the semicolon test. When it is itself the
// delimiter it only splits, and commas are ordinary text.
TEST(DelimitedField, QuoteAsDelimiterSeparatesAndNeverGroups) {
  const std::string line = R"(Name="value" rest)";
  EXPECT_EQ(DelimitedField(line, "\"", 1), "Name=");
  EXPECT_EQ(DelimitedField(line, "\"", 2), "value");
  EXPECT_EQ(DelimitedField(line, "\"", 3), "rest");
  EXPECT_EQ(DelimitedField(R"(a,"b,c")", "\"", 2), "b,c");
  // The edges: no field 0, none past the last delimiter, an unclosed last field, blanks trimmed.
  EXPECT_EQ(DelimitedField(line, "\"", 0), "");
  EXPECT_EQ(DelimitedField(line, "\"", 4), "");
  EXPECT_EQ(DelimitedField("a\" b ", "\"", 2), "b");
  EXPECT_EQ(DelimitedField("a\"\"", "\"", 2), "");
  EXPECT_EQ(DelimitedField("", "\"", 1), "");
  EXPECT_EQ(AttributeValue("Id", R"(<Component Id= " x " Guid="g">)"), "x");
  EXPECT_EQ(AttributeValue("Guid", R"(<Component Id="x")"), "");
}

TEST(DelimitedField, LongerDelimiterNeverMatches) {
  // The delimiter is compared with single characters, so two colons match nothing, and even field
  // 1 is empty instead of the whole text.
  EXPECT_EQ(DelimitedField("a::b", "::", 1), "");
  EXPECT_EQ(DelimitedField("a::b", "::", 2), "");
}

TEST(ReplaceAll, ReplacesWithoutRescanning) {
  // The scan takes the first two letters and goes on after them, leaving one: "b" and "a".
  EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
  // The replacement contains the search text, so scanning it again would never end.
  EXPECT_EQ(ReplaceAll("abab", "ab", "abab"), "abababab");
  EXPECT_EQ(ReplaceAll("x-y-z", "-", ""), "xyz");
  EXPECT_EQ(ReplaceAll("TARGETDIR and targetdir", "TARGETDIR", "INSTALLDIR"), "INSTALLDIR and targetdir");
  // An empty search text matches nothing and returns the input as it is.
  EXPECT_EQ(ReplaceAll("unchanged", "", "x"), "unchanged");
  EXPECT_EQ(ReplaceAll("", "a", "b"), "");
}

#ifdef _WIN32
// Backslash and colon split; a drive-relative path comes back unchanged; "/" is no delimiter.
TEST(StripFolderPart, KeepsWhatFollowsTheLastBackslash) {
  EXPECT_EQ(StripFolderPart("C:\\a\\b\\f.wxs"), "f.wxs");
  EXPECT_EQ(StripFolderPart("\\\\server\\share\\f.wxs"), "f.wxs");
  EXPECT_EQ(StripFolderPart("f.wxs"), "f.wxs");
  EXPECT_EQ(StripFolderPart("C:\\Wix\\"), "");
  EXPECT_EQ(StripFolderPart("C:name"), "C:name");
  EXPECT_EQ(StripFolderPart("C:\\a:b"), "C:\\a:b");
  EXPECT_EQ(StripFolderPart("C:/a/f.wxs"), "C:/a/f.wxs");
}
#else
TEST(StripFolderPart, KeepsWhatFollowsTheLastDelimiter) {
  EXPECT_EQ(StripFolderPart("/home/user/wix/f.wxs"), "f.wxs");
  EXPECT_EQ(StripFolderPart("//server/share/f.wxs"), "f.wxs");
  EXPECT_EQ(StripFolderPart("f.wxs"), "f.wxs");
  EXPECT_EQ(StripFolderPart("/home/user/"), "");
  // No drive delimiter on POSIX: backslashes and colons are ordinary characters.
  EXPECT_EQ(StripFolderPart("C:name"), "C:name");
  EXPECT_EQ(StripFolderPart("C:\\a\\b\\f.wxs"), "C:\\a\\b\\f.wxs");
}
#endif

TEST(IdentifierCharsOnly, KeepsDigitsAsciiLettersAndUnderscore) {
  EXPECT_EQ(IdentifierCharsOnly("fragment_"), "fragment_");
  EXPECT_EQ(IdentifierCharsOnly("my frag-ment.v2"), "myfragmentv2");
  // The accented letter is two bytes in UTF-8, and both are dropped.
  EXPECT_EQ(IdentifierCharsOnly("Caf\xC3\xA9_9"), "Caf_9");
  // These are the ASCII neighbours of the allowed ranges, just before and after A to Z, a to z and
  // 0 to 9, so a bound that is off by one shows up here.
  EXPECT_EQ(IdentifierCharsOnly("@[`{/:"), "");
}

TEST(AttributeValue, ReadsTheQuotedValueAfterNameAndEquals) {
  EXPECT_EQ(AttributeValue("Id", R"(<File Id="abc" Name="x.txt" />)"), "abc");
  EXPECT_EQ(AttributeValue("Name", R"(<File Id="abc" Name=" x.txt " />)"), "x.txt");
  EXPECT_EQ(AttributeValue("Guid", R"(<File Id="abc" />)"), "");
  EXPECT_EQ(AttributeValue("id", R"(<File Id="abc" />)"), "");
}

TEST(AttributeValue, MatchesTheTailOfALongerName) {
  // The search does not look for a word boundary, so Id is found inside DiskId first. Callers must
  // expect this when a longer name ending the same way stands earlier in the line.
  EXPECT_EQ(AttributeValue("Id", R"(<Media DiskId="1" Id="2" />)"), "1");
}

TEST(AttributeValue, CutsAValueAtTheWindowEnd) {
  // The window of 9999 characters starts one past the name's first character.
  const std::string prefix = "a=\"";
  // The equals sign and the opening quote use up two characters of the window, which leaves 9997
  // for the value; the tail after it is cut off.
  const std::string value(9999 - 2, 'v');
  EXPECT_EQ(AttributeValue("a", prefix + value + "tail\""), value);
}

TEST(ChooseValue, PicksByFlag) {
  // The flag alone decides: an empty first value is returned, not replaced by the second.
  EXPECT_EQ(ChooseValue(true, "", ","), "");
  EXPECT_EQ(ChooseValue(false, "", ","), ",");
}

TEST(DateTimeFormats, StandardFormatsChangeWhatFormattingGives) {
  const TFormatSettings saved = FormatSettings();
  FormatSettings().DateSeparator = '.';
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  // The slash in a format stands for DateSeparator, so dd/mm/yyyy prints with dots here.
  EXPECT_EQ(DateTimeToStr(2024, 3, 7, 9, 5, 4), "07.03.2024 09:05:04");
  SetStandardDateTimeFormats();
  EXPECT_EQ(DateTimeToStr(2024, 3, 7, 9, 5, 4), "2024/03/07 09:05:04");
  EXPECT_EQ(FormatDateTime(FormatSettings().ShortTimeFormat, 2024, 3, 7, 21, 5, 4), "21:05:04");
  // The long date format is not one of the five.
  EXPECT_EQ(FormatSettings().LongDateFormat, saved.LongDateFormat);
  EXPECT_EQ(FormatDateTime(FormatSettings().LongDateFormat, 2024, 3, 7, 0, 0, 0), "Thursday, 7 March 2024");
  // The settings are global, so they must be put back for later tests. The checks above use
  // EXPECT, which lets the test run on to this line after a failure.
  FormatSettings() = saved;
}

}  // namespace
