/*
 * Checks how one line of tallow output is rewritten for a project: ids get the folder's name as a
 * prefix, placeholder GUIDs are filled in, the project folder is taken out of paths, and each line
 * with a component adds a reference to a list. The caller owns the GUID source and the reference
 * list and passes both in with every line, so numbering and references run on across a whole
 * fragment. Further tests cover the parts the rewriting rests on: names made fit for ids, long ids
 * cut to 72 characters with a hash, and the choices of source variable and directory reference.
 */
#include "harvest/TallowLine.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// Hands out "{GUID-1}", "{GUID-2}", ... and counts the calls.
struct CountingGuids {
  int made = 0;
  TGuidTextSource Source() {
    // The function keeps a pointer to this object, so the object must live as long as the function
    // is called. The counter goes up first, which makes the first GUID number 1.
    return [this] { return "{GUID-" + std::to_string(++made) + "}"; };
  }
};

// The folder of this path, "/home/u/Company/Wix/" with its last slash, is the text that the
// rewriting removes from a line.
constexpr const char* Project = "/home/u/Company/Wix/ProductInstall.wxs";

// One line before and after rewriting. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct RewriteCase {
  const char* name;
  const char* line;
  const char* project;
  const char* baseName;
  const char* expected;
  // The reference lines the call must append, in order; empty for a line without a component.
  std::vector<std::string> refs;
};

// GoogleTest finds this function through the type's namespace and shows the case's name instead of
// its raw bytes.
void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

class RewriteTable : public testing::TestWithParam<RewriteCase> {};

// Each case starts with a fresh counter and an empty list, so an expected GUID is always
// "{GUID-1}". The call must come before the comparison of refs, because it fills them.
TEST_P(RewriteTable, RewritesAsTheRulesSay) {
  const RewriteCase& c = GetParam();
  CountingGuids guids;
  std::vector<std::string> refs;
  EXPECT_EQ(RewriteTallowLine(c.line, c.project, c.baseName, guids.Source(), refs), c.expected);
  EXPECT_EQ(refs, c.refs);
}

// The reference line exactly as the rewriting builds it, with its six blanks of indentation.
std::string Ref(const std::string& id) { return "      <ComponentRef Id=\"" + id + "\" />"; }

// The rules match exact text: "<component" or two blanks before Id leave the line alone. A line
// gets at most one GUID and one reference, and the reference takes the first id on the line, even
// a directory's: "directory1" followed by "component3" gives a reference to "Foo_directory1". The
// project folder is trimmed, escaped as XML and matched with its last slash, without regard to the
// case of A-Z; only its first occurrence goes. A project in the root, or an empty project path,
// must not cost the line its slashes.
INSTANTIATE_TEST_SUITE_P(
    Rules, RewriteTable,
    testing::Values(
        RewriteCase{"NoRuleMatches", "    <Fragment>", Project, "Foo", "    <Fragment>", {}},
        RewriteCase{"TargetDirMovesToInstallDir",
                    "        <DirectoryRef Id=\"TARGETDIR\">",
                    Project,
                    "Foo",
                    "        <DirectoryRef Id=\"INSTALLDIR\">",
                    {}},
        RewriteCase{"DirectoryIdPrefixed",
                    "            <Directory Id=\"directory0\" Name=\"Foo\">",
                    Project,
                    "Foo",
                    "            <Directory Id=\"Foo_directory0\" Name=\"Foo\">",
                    {}},
        RewriteCase{"ComponentGetsGuidIdAndReference",
                    "                <Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">",
                    Project,
                    "Foo",
                    "                <Component Id=\"Foo_component0\" Guid=\"{GUID-1}\">",
                    {Ref("Foo_component0")}},
        RewriteCase{"PlaceholdersOnOneLineShareOneGuid",
                    "<a Guid=\"PUT-GUID-HERE\"/><b Guid=\"PUT-GUID-HERE\"/>",
                    Project,
                    "Foo",
                    "<a Guid=\"{GUID-1}\"/><b Guid=\"{GUID-1}\"/>",
                    {}},
        RewriteCase{"FileIdPrefixedAndProjectFolderRemovedInAnyCase",
                    "<File Id=\"file0\" Name=\"a.dll\" Source=\"/HOME/U/company/WIX/SourceDir/Foo/a.dll\" />",
                    Project,
                    "Foo",
                    "<File Id=\"Foo_file0\" Name=\"a.dll\" Source=\"SourceDir/Foo/a.dll\" />",
                    {}},
        RewriteCase{"OnlyTheFirstProjectFolderGoes",
                    "/home/u/Company/Wix/a /Home/U/Company/Wix/b",
                    Project,
                    "Foo",
                    "a /Home/U/Company/Wix/b",
                    {}},
        RewriteCase{"FolderWithoutTrailingDelimiterStays",
                    "<Property Value=\"/home/u/Company/Wix\" />",
                    Project,
                    "Foo",
                    "<Property Value=\"/home/u/Company/Wix\" />",
                    {}},
        RewriteCase{"LettersBeyondAsciiMustMatchExactly",
                    "Source=\"/data/CAF\xC3\x89/a\"",
                    "/data/Caf\xC3\xA9/p.wxs",
                    "Foo",
                    "Source=\"/data/CAF\xC3\x89/a\"",
                    {}},
        RewriteCase{"ProjectFolderMatchedAsXmlEscapes",
                    "Source=\"/data/R&amp;D&apos;s/a.txt\"",
                    "/data/R&D's/p.wxs",
                    "Foo",
                    "Source=\"a.txt\"",
                    {}},
        RewriteCase{"ProjectFolderTrimmed",
                    "Source=\"/data/p/a.txt\"",
                    " \t/data/p/Product.wxs",
                    "Foo",
                    "Source=\"a.txt\"",
                    {}},
        RewriteCase{"EmptyProjectPathLeavesSlashes",
                    "                </Component>",
                    "",
                    "Foo",
                    "                </Component>",
                    {}},
        RewriteCase{"ProjectInRootLeavesSlashes",
                    "<File Id=\"file0\" Source=\"/a.dll\" />",
                    "/Product.wxs",
                    "Foo",
                    "<File Id=\"Foo_file0\" Source=\"/a.dll\" />",
                    {}},
        RewriteCase{"DirectoryAndComponentOnOneLineReferTheFirstId",
                    "<Directory Id=\"directory1\" Name=\"x\"><Component Id=\"component3\" Guid=\"PUT-GUID-HERE\">",
                    Project,
                    "Foo",
                    "<Directory Id=\"Foo_directory1\" Name=\"x\"><Component Id=\"Foo_component3\" Guid=\"{GUID-1}\">",
                    {Ref("Foo_directory1")}},
        RewriteCase{"TwoComponentsOnOneLineOneReference",
                    "<Component Id=\"c0\"></Component><Component Id=\"c1\">",
                    Project,
                    "Foo",
                    "<Component Id=\"Foo_c0\"></Component><Component Id=\"Foo_c1\">",
                    {Ref("Foo_c0")}},
        RewriteCase{"LowerCaseComponentLeftAlone",
                    "<component Id=\"component0\">",
                    Project,
                    "Foo",
                    "<component Id=\"component0\">",
                    {}},
        RewriteCase{"TwoBlanksBeforeIdLeftAlone",
                    "<Component  Id=\"component0\">",
                    Project,
                    "Foo",
                    "<Component  Id=\"component0\">",
                    {}},
        RewriteCase{"EmptyBaseNameGivesUnderscore",
                    "<Directory Id=\"directory0\">",
                    Project,
                    "",
                    "<Directory Id=\"_directory0\">",
                    {}},
        RewriteCase{"BaseNameWithBlankMadeIdSafe",
                    "<File Id=\"file0\" />",
                    Project,
                    "Program Files",
                    "<File Id=\"Program_Files_file0\" />",
                    {}},
        RewriteCase{"BaseNameWithAmpersandMadeIdSafe",
                    "<Component Id=\"component0\">",
                    Project,
                    "R&D",
                    "<Component Id=\"R_D_component0\">",
                    {Ref("R_D_component0")}}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

// The GUID is shared within a line but never between lines, even when the same line comes twice.
TEST(RewriteTallowLine, EachPlaceholderLineGetsItsOwnGuid) {
  CountingGuids guids;
  std::vector<std::string> refs;
  const char* line = "<Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">";
  const std::string first = RewriteTallowLine(line, Project, "Foo", guids.Source(), refs);
  const std::string second = RewriteTallowLine(line, Project, "Foo", guids.Source(), refs);
  EXPECT_NE(first, second);
  EXPECT_EQ(guids.made, 2);
  // References are appended without a check for duplicates: both calls add one for
  // "Foo_component0".
  EXPECT_EQ(refs.size(), 2u);
}

// The GUID source is asked only when a placeholder is there to fill, so a GUID already in the line
// stays and none is used up.
TEST(RewriteTallowLine, LineWithoutPlaceholderMakesNoGuid) {
  CountingGuids guids;
  std::vector<std::string> refs;
  RewriteTallowLine("<Component Id=\"component0\" Guid=\"{X}\">", Project, "Foo", guids.Source(), refs);
  EXPECT_EQ(guids.made, 0);
}

// A whole tallow output, line by line, with the project folder above the source.
TEST(RewriteTallowLine, WholeFragment) {
  // The File line of b.txt is written as two adjacent literals without a comma between them; the
  // language joins them into one element, so both lists have the same number of lines.
  const std::vector<std::string> tallow = {
      "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">",
      "    <Fragment>",
      "        <DirectoryRef Id=\"TARGETDIR\">",
      "            <Directory Id=\"directory0\" Name=\"Foo\">",
      "                <Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">",
      "                    <File Id=\"file0\" Name=\"a.dll\" Source=\"/home/u/Company/Wix/SourceDir/Foo/a.dll\" />",
      "                </Component>",
      "                <Directory Id=\"directory1\" Name=\"sub\">",
      "                    <Component Id=\"component1\" Guid=\"PUT-GUID-HERE\">",
      "                        <File Id=\"file1\" Name=\"b.txt\" "
      "Source=\"/home/u/Company/Wix/SourceDir/Foo/sub/b.txt\" />",
      "                    </Component>",
      "                </Directory>",
      "            </Directory>",
      "        </DirectoryRef>",
      "    </Fragment>",
      "</Wix>"};
  const std::vector<std::string> expected = {
      "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">",
      "    <Fragment>",
      "        <DirectoryRef Id=\"INSTALLDIR\">",
      "            <Directory Id=\"Foo_directory0\" Name=\"Foo\">",
      "                <Component Id=\"Foo_component0\" Guid=\"{GUID-1}\">",
      "                    <File Id=\"Foo_file0\" Name=\"a.dll\" Source=\"SourceDir/Foo/a.dll\" />",
      "                </Component>",
      "                <Directory Id=\"Foo_directory1\" Name=\"sub\">",
      "                    <Component Id=\"Foo_component1\" Guid=\"{GUID-2}\">",
      "                        <File Id=\"Foo_file1\" Name=\"b.txt\" Source=\"SourceDir/Foo/sub/b.txt\" />",
      "                    </Component>",
      "                </Directory>",
      "            </Directory>",
      "        </DirectoryRef>",
      "    </Fragment>",
      "</Wix>"};
  // One counter and one list serve all the lines. That is how component0 gets "{GUID-1}" and
  // component1, five lines further on, gets "{GUID-2}".
  CountingGuids guids;
  std::vector<std::string> refs, rewritten;
  for (const std::string& line : tallow)
    rewritten.push_back(RewriteTallowLine(line, Project, "Foo", guids.Source(), refs));
  EXPECT_EQ(rewritten, expected);
  // The references come in the order of the components in the fragment; closing tags and File
  // lines add none.
  EXPECT_EQ(refs, (std::vector<std::string>{Ref("Foo_component0"), Ref("Foo_component1")}));
}

// A folder name and the id text it must turn into.
struct IdCase {
  const char* name;
  const char* expected;
};

// The quotes make an empty name visible in the output of a failed test.
void PrintTo(const IdCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class IdSafeNames : public testing::TestWithParam<IdCase> {};

// Each character that an id can't hold becomes one underscore, and a name that starts with a digit
// or a dot gets one in front. An empty name stays empty.
TEST_P(IdSafeNames, Convert) { EXPECT_EQ(IdSafeName(GetParam().name), GetParam().expected); }

// The count goes by characters, not bytes: the two bytes \xC3\xA9 give one underscore, and the two
// characters of three bytes each in the last case give two. "1st" becomes "_1st" with its digit
// kept, and ".cfg" likewise keeps its dot.
INSTANTIATE_TEST_SUITE_P(Names, IdSafeNames,
                         testing::Values(IdCase{"Foo", "Foo"}, IdCase{"Foo_1.2", "Foo_1.2"}, IdCase{"_x", "_x"},
                                         IdCase{"", ""}, IdCase{"Program Files", "Program_Files"}, IdCase{"R&D", "R_D"},
                                         IdCase{"1st", "_1st"}, IdCase{".cfg", "_.cfg"}, IdCase{"a-b(c)", "a_b_c_"},
                                         IdCase{"Caf\xC3\xA9", "Caf_"}, IdCase{"\xE4\xB8\xAD\xE6\x96\x87", "__"}),
                         [](const testing::TestParamInfo<IdCase>& info) {
                           // The names hold blanks, signs and bytes that GoogleTest doesn't allow
                           // in a test name, so the cases are numbered instead.
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace

namespace {

// The same conversion with dots replaced as well. In "1.0" the leading digit still gets its
// underscore, which gives "_1_0". In the last case the accented letter and the dot each give one,
// hence the two in "Caf__d".
TEST(IdSafeNameWithoutDots, MakesTheDotsUnderscoresToo) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"libglib2.0-bin", "libglib2_0_bin"},
                                                                  {"Microsoft.NET", "Microsoft_NET"},
                                                                  {"Microsoft.VC90.CRT", "Microsoft_VC90_CRT"},
                                                                  {"1.0", "_1_0"},
                                                                  {"Plain", "Plain"},
                                                                  {"", ""},
                                                                  {"Caf\xC3\xA9.d", "Caf__d"}};
  for (const auto& [name, id] : cases) EXPECT_EQ(IdSafeNameWithoutDots(name), id) << name;
}

// The form of a shortened id: 55 printable characters without blanks, an underscore and 16
// hexadecimal digits, 55 + 1 + 16 = 72 in all. It fits ids of plain ASCII; one with a longer
// character or an entity at the cut keeps less.
const std::regex ShortenedPattern("[\\x21-\\x7e]{55}_[0-9a-f]{16}");

// 72 is the last length left alone; the next test begins at 73.
TEST(ShortId, LeavesIdsOfAtMost72Alone) {
  for (const std::size_t length : {0u, 1u, 71u, 72u}) {
    const std::string id(length, 'x');
    EXPECT_EQ(ShortId(id), id) << length;
  }
}

TEST(ShortId, KeepsTheStartAndEndsInAHashOfTheWholeId) {
  const std::string start = std::string(50, 'a') + "_bcde";  // 55 characters
  // 73 is the first length that must be shortened. The start is the same for all three lengths, so
  // the kept part is too.
  for (const std::size_t length : {73u, 120u, 5000u}) {
    // Fills up with "z" behind the 55 kept characters, so that the last character, changed below,
    // lies in the part that is cut off.
    std::string id = start + std::string(length - start.size(), 'z');
    const std::string shortId = ShortId(id);
    EXPECT_EQ(shortId.size(), MaxIdLength) << length;
    EXPECT_TRUE(shortId.starts_with(start + "_")) << shortId;
    EXPECT_TRUE(std::regex_match(shortId, ShortenedPattern)) << shortId;
    EXPECT_EQ(ShortId(id), shortId);       // the same id, the same short id
    EXPECT_EQ(ShortId(shortId), shortId);  // a short id stays as it is
    id.back() = 'y';
    EXPECT_NE(ShortId(id), shortId) << length;  // a change past the kept start still shows
  }
}

// Ids that differ only after the part kept: one folder's worth of them, and more.
TEST(ShortId, DifferentIdsStayDifferent) {
  // At 119 characters the prefix alone is longer than the part kept. All the ids therefore share
  // their first 55 characters, and only the hash can tell them apart.
  const std::string prefix = std::string(118, 'L') + "_";
  std::set<std::string> shortIds;
  constexpr int count = 50000;
  for (int i = 0; i < count; ++i)
    for (const char* kind : {"directory", "file", "component"})
      shortIds.insert(ShortId(prefix + kind + std::to_string(i)));
  // A set drops duplicates, so two ids with the same short form would make it smaller than 3 *
  // 50,000 = 150,000.
  EXPECT_EQ(shortIds.size(), 3u * count);
}

TEST(ShortId, NeverCutsACharacterOrAnEntity) {
  // A two-byte character across the cut: it goes whole.
  const std::string accented = std::string(54, 'a') + "\xC3\xA9" + std::string(40, 'b');
  // The accented letter takes bytes 55 and 56, so a cut after 55 bytes would split it. The kept
  // part ends before it, and the underscore follows the 54 letters directly.
  EXPECT_EQ(ShortId(accented).substr(0, 55), std::string(54, 'a') + "_");
  // An entity across the cut goes whole as well; one before it stays.
  const std::string entity = std::string(48, 'a') + "&amp;" + "c&apos;d" + std::string(40, 'b');
  // Here 48 letters, "&amp;" and "c" make 54 characters, and "&apos;" begins at the 55th. A cut
  // after 55 would leave a bare "&", which is broken XML, so the kept part ends after the "c".
  const std::string shortId = ShortId(entity);
  EXPECT_TRUE(shortId.starts_with(std::string(48, 'a') + "&amp;c_")) << shortId;
  // The result may be shorter than the limit: 54 kept characters, the underscore and 16 digits
  // make 71.
  EXPECT_LE(shortId.size(), MaxIdLength);
}

// A first-level folder of 120 characters: every id of its lines at most 72, the
// reference the same as the component's id.
TEST(RewriteTallowLine, LongIdsAreShortenedAndTheReferenceNamesTheShortId) {
  // Longer than the limit by itself, so every id built from this name has to be shortened.
  const std::string base(120, 'N');
  CountingGuids guids;
  std::vector<std::string> refs;
  const std::string component =
      RewriteTallowLine("<Component Id=\"component7\" Guid=\"PUT-GUID-HERE\">", Project, base, guids.Source(), refs);
  // The hash is taken over the id with its prefix, 120 + 11 = 131 characters, so the expected
  // value comes from that same full text.
  const std::string shortId = ShortId(base + "_component7");
  EXPECT_EQ(component, "<Component Id=\"" + shortId + "\" Guid=\"{GUID-1}\">");
  // A reference that kept the long id would name a component that the fragment doesn't have.
  EXPECT_EQ(refs, std::vector<std::string>{Ref(shortId)});
  // Two ids on one line are shortened separately, each from its own full text, so they differ in
  // their hash although they share the kept start.
  EXPECT_EQ(RewriteTallowLine("<Directory Id=\"directory0\" Name=\"x\"><File Id=\"file0\" Source=\"s\" />", Project,
                              base, guids.Source(), refs),
            "<Directory Id=\"" + ShortId(base + "_directory0") + "\" Name=\"x\"><File Id=\"" +
                ShortId(base + "_file0") + "\" Source=\"s\" />");
  // Exactly 72 stays: a base name of 61 and "_file0".
  const std::string base61(61, 'M');
  EXPECT_EQ(RewriteTallowLine("<File Id=\"file0\" />", Project, base61, guids.Source(), refs),
            "<File Id=\"" + base61 + "_file0\" />");
}

// An attribute counts only if its whole name is Id, after a blank or a tab, inside a tag. FileId
// is therefore left alone, however long its value.
TEST(ShortenLongIds, TouchesOnlyIdAttributes) {
  // 80 characters, above the limit of 72, so a value left unchanged in the cases below was passed
  // over for its place and not for its length.
  const std::string longValue(80, 'v');
  const std::string shortValue = ShortId(longValue);
  // Quotes must be followed from the start of the tag, in both kinds. In Name="x Id=" the value
  // ends at the quote after the equals sign, and the real Id comes after it; a plain search for '
  // Id="' would take the wrong one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<a Id=\"" + longValue + "\"/>", "<a Id=\"" + shortValue + "\"/>"},
      {"<a\tId=\"" + longValue + "\" b=\"1\"/><c Id=\"" + longValue + "x\">",
       "<a\tId=\"" + shortValue + "\" b=\"1\"/><c Id=\"" + ShortId(longValue + "x") + "\">"},
      {"<a Source=\"" + longValue + "\" FileId=\"" + longValue + "\"/>",
       "<a Source=\"" + longValue + "\" FileId=\"" + longValue + "\"/>"},
      // A value that holds ' Id="' is a value, not an attribute.
      {"<a Name='x Id=\"" + longValue + "\"' Id=\"" + longValue + "\"/>",
       "<a Name='x Id=\"" + longValue + "\"' Id=\"" + shortValue + "\"/>"},
      {"<a Name=\"x Id=\" Id=\"" + longValue + "\"/>", "<a Name=\"x Id=\" Id=\"" + shortValue + "\"/>"},
      // Text outside a tag, and a value without its closing quote.
      {"text Id=\"" + longValue + "\" <a/>", "text Id=\"" + longValue + "\" <a/>"},
      {"<a Id=\"" + longValue, "<a Id=\"" + longValue},
  };
  for (const auto& [line, expected] : cases) {
    // The function changes its argument in place, so it works on a copy and the table keeps the
    // line for the message.
    std::string text = line;
    ShortenLongIds(text);
    EXPECT_EQ(text, expected) << line;
  }
}

// A source variable writes each Source below the source folder from the variable, and only
// those: the folder must be followed by its delimiter, as tallow escapes it.
TEST(RewriteChoices, SourceVariableStandsForTheSourceFolderInEverySource) {
  // The fields are the directory reference, the variable's name and the source folder. The folder
  // is given as plain text, "R&D", while the lines hold it escaped as "R&amp;D"; it has no slash
  // at its end, because the delimiter stays in the line behind "$(var.Src.Dir)".
  const TLineChoices choices{DefaultDirectoryRef, "Src.Dir", "/home/u/build out/R&D"};
  // Unlike the removal of the project folder, this replacement heeds upper and lower case and
  // applies to each Source on the line. "R&amp;D2" begins like the folder but has "2" where the
  // slash must come, so it stays.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<File Id=\"file0\" Name=\"a b.txt\" Source=\"/home/u/build out/R&amp;D/App/a b.txt\" />",
       "<File Id=\"Foo_file0\" Name=\"a b.txt\" Source=\"$(var.Src.Dir)/App/a b.txt\" />"},
      {"<File Source=\"/home/u/build out/R&amp;D/App/x\" /><File Source=\"/home/u/build out/R&amp;D/App/y\" />",
       "<File Source=\"$(var.Src.Dir)/App/x\" /><File Source=\"$(var.Src.Dir)/App/y\" />"},
      // A sibling whose name begins like the folder, another folder, another case: unchanged.
      {"<File Source=\"/home/u/build out/R&amp;D2/App/x\" />", "<File Source=\"/home/u/build out/R&amp;D2/App/x\" />"},
      {"<File Source=\"/elsewhere/App/x\" />", "<File Source=\"/elsewhere/App/x\" />"},
      {"<File Source=\"/home/u/Build out/R&amp;D/App/x\" />", "<File Source=\"/home/u/Build out/R&amp;D/App/x\" />"},
      // Only Source values: the same text elsewhere stays.
      {"<File Name=\"/home/u/build out/R&amp;D/x\" />", "<File Name=\"/home/u/build out/R&amp;D/x\" />"},
  };
  for (const auto& [line, expected] : cases) {
    std::vector<std::string> refs;
    // The temporary counter lives until the end of the whole expression, which covers the call
    // that uses its GUID source.
    EXPECT_EQ(RewriteTallowLine(line, "/home/u/Wix/Product.wxs", "Foo", CountingGuids().Source(), refs, choices),
              expected);
  }
  // With the variable the project folder stays in the line; the Sources below the source
  // folder are already free of this machine's folders.
  std::vector<std::string> refs;
  // The source folder lies below the project folder here, and the variable has to win: the result
  // is "$(var.S)/App/x", not "Src/App/x".
  EXPECT_EQ(RewriteTallowLine("<File Source=\"/home/u/Wix/Src/App/x\" />", "/home/u/Wix/Product.wxs", "Foo",
                              CountingGuids().Source(), refs, {DefaultDirectoryRef, "S", "/home/u/Wix/Src"}),
            "<File Source=\"$(var.S)/App/x\" />");
  // Below the project folder but outside the source folder, the path stays whole. With no variable
  // chosen, it would become "Other/x".
  EXPECT_EQ(RewriteTallowLine("<File Source=\"/home/u/Wix/Other/x\" />", "/home/u/Wix/Product.wxs", "Foo",
                              CountingGuids().Source(), refs, {DefaultDirectoryRef, "S", "/home/u/Wix/Src"}),
            "<File Source=\"/home/u/Wix/Other/x\" />");
  // The root folder as the source folder is the empty text.
  EXPECT_EQ(RewriteTallowLine("<File Source=\"/App/x\" />", "/p.wxs", "Foo", CountingGuids().Source(), refs,
                              {DefaultDirectoryRef, "S", ""}),
            "<File Source=\"$(var.S)/App/x\" />");
}

TEST(RewriteChoices, DirectoryRefIsWhereTargetDirMoves) {
  std::vector<std::string> refs;
  // Only the directory reference varies between the calls. The list of references is shared, but
  // these lines hold no component and add nothing to it.
  const auto rewrite = [&](const std::string& line, std::string_view id) {
    return RewriteTallowLine(line, Project, "Foo", CountingGuids().Source(), refs, {id, "", ""});
  };
  EXPECT_EQ(rewrite("  <DirectoryRef Id=\"TARGETDIR\">", "APPDIR"), "  <DirectoryRef Id=\"APPDIR\">");
  EXPECT_EQ(rewrite("  <DirectoryRef Id=\"TARGETDIR\">", "_My.Dir"), "  <DirectoryRef Id=\"_My.Dir\">");
  // Lines after one with another choice get theirs: nothing is kept from the line before.
  EXPECT_EQ(rewrite("  <DirectoryRef Id=\"TARGETDIR\">", DefaultDirectoryRef), "  <DirectoryRef Id=\"INSTALLDIR\">");
  // Only TARGETDIR is moved; a reference to another directory keeps its id, whatever the choice.
  EXPECT_EQ(rewrite("  <DirectoryRef Id=\"OTHER\">", "APPDIR"), "  <DirectoryRef Id=\"OTHER\">");
}

TEST(RewriteChoices, NamesAreCheckedAsCandleAndWixCheckThem) {
  // Letters, digits, underscores and dots are allowed, and a dot may come first.
  for (const char* name : {"SourceDir", "_a.b1", ".x", "A", "a_1.2"})
    EXPECT_TRUE(IsPreprocessorVariableName(name)) << name;
  // A digit in front, an empty name, letters beyond ASCII and the signs of the "$(var.x)" form
  // itself are refused.
  for (const char* name : {"", "1abc", "a-b", "a b", "$(var.x)", "na\xc3\xafve", "a)", "a="})
    EXPECT_FALSE(IsPreprocessorVariableName(name)) << name;
  // An identifier begins with a letter or an underscore and may be as long as 72 characters, the
  // same limit that ShortId keeps.
  for (const std::string& id : {std::string("INSTALLDIR"), std::string("_A.b9"), std::string(72, 'D')})
    EXPECT_TRUE(IsWixIdentifier(id)) << id;
  // Stricter than the variable name at the start: ".A" is refused here, while ".x" passes above.
  // 73 characters are one too many.
  for (const std::string& id : {std::string(""), std::string("1A"), std::string(".A"), std::string("A-B"),
                                std::string("a b"), std::string(73, 'D'), std::string("\xc3\x84")})
    EXPECT_FALSE(IsWixIdentifier(id)) << id;
}

}  // namespace
