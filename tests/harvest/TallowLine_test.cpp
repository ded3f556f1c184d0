#include "app/harvest/TallowLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hands out "{GUID-1}", "{GUID-2}", ... and counts the calls.
struct CountingGuids {
  int made = 0;
  TGuidTextSource Source() {
    return [this] { return "{GUID-" + std::to_string(++made) + "}"; };
  }
};

constexpr const char* Project = "/home/u/Company/Wix/ProductInstall.wxs";

struct RewriteCase {
  const char* name;
  const char* line;
  const char* project;
  const char* baseName;
  const char* expected;
  std::vector<std::string> refs;
};

void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

class RewriteTable : public testing::TestWithParam<RewriteCase> {};

TEST_P(RewriteTable, RewritesAsTheRulesSay) {
  const RewriteCase& c = GetParam();
  CountingGuids guids;
  std::vector<std::string> refs;
  EXPECT_EQ(RewriteTallowLine(c.line, c.project, c.baseName, guids.Source(), refs), c.expected);
  EXPECT_EQ(refs, c.refs);
}

std::string Ref(const std::string& id) { return "      <ComponentRef Id=\"" + id + "\" />"; }

INSTANTIATE_TEST_SUITE_P(
    Rules, RewriteTable,
    testing::Values(
        RewriteCase{"NoRuleMatches", "    <Fragment>", Project, "Foo", "    <Fragment>", {}},
        RewriteCase{"TargetDirMovesToInstallDir", "        <DirectoryRef Id=\"TARGETDIR\">", Project, "Foo",
                    "        <DirectoryRef Id=\"INSTALLDIR\">", {}},
        RewriteCase{"DirectoryIdPrefixed", "            <Directory Id=\"directory0\" Name=\"Foo\">", Project, "Foo",
                    "            <Directory Id=\"Foo_directory0\" Name=\"Foo\">", {}},
        RewriteCase{"ComponentGetsGuidIdAndReference",
                    "                <Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">", Project, "Foo",
                    "                <Component Id=\"Foo_component0\" Guid=\"{GUID-1}\">", {Ref("Foo_component0")}},
        RewriteCase{"PlaceholdersOnOneLineShareOneGuid", "<a Guid=\"PUT-GUID-HERE\"/><b Guid=\"PUT-GUID-HERE\"/>",
                    Project, "Foo", "<a Guid=\"{GUID-1}\"/><b Guid=\"{GUID-1}\"/>", {}},
        RewriteCase{"FileIdPrefixedAndProjectFolderRemovedInAnyCase",
                    "<File Id=\"file0\" Name=\"a.dll\" Source=\"/HOME/U/company/WIX/SourceDir/Foo/a.dll\" />", Project,
                    "Foo", "<File Id=\"Foo_file0\" Name=\"a.dll\" Source=\"SourceDir/Foo/a.dll\" />", {}},
        RewriteCase{"OnlyTheFirstProjectFolderGoes", "/home/u/Company/Wix/a /Home/U/Company/Wix/b", Project, "Foo",
                    "a /Home/U/Company/Wix/b", {}},
        RewriteCase{"FolderWithoutTrailingDelimiterStays", "<Property Value=\"/home/u/Company/Wix\" />", Project, "Foo",
                    "<Property Value=\"/home/u/Company/Wix\" />", {}},
        RewriteCase{"LettersBeyondAsciiMustMatchExactly", "Source=\"/data/CAF\xC3\x89/a\"", "/data/Caf\xC3\xA9/p.wxs",
                    "Foo", "Source=\"/data/CAF\xC3\x89/a\"", {}},
        RewriteCase{"ProjectFolderMatchedAsXmlEscapes", "Source=\"/data/R&amp;D&apos;s/a.txt\"", "/data/R&D's/p.wxs", "Foo",
                    "Source=\"a.txt\"", {}},
        RewriteCase{"ProjectFolderTrimmed", "Source=\"/data/p/a.txt\"", " \t/data/p/Product.wxs", "Foo",
                    "Source=\"a.txt\"", {}},
        RewriteCase{"EmptyProjectPathLeavesSlashes", "                </Component>", "", "Foo",
                    "                </Component>", {}},
        RewriteCase{"ProjectInRootLeavesSlashes", "<File Id=\"file0\" Source=\"/a.dll\" />", "/Product.wxs", "Foo",
                    "<File Id=\"Foo_file0\" Source=\"/a.dll\" />", {}},
        RewriteCase{"DirectoryAndComponentOnOneLineReferTheFirstId",
                    "<Directory Id=\"directory1\" Name=\"x\"><Component Id=\"component3\" Guid=\"PUT-GUID-HERE\">",
                    Project, "Foo",
                    "<Directory Id=\"Foo_directory1\" Name=\"x\"><Component Id=\"Foo_component3\" Guid=\"{GUID-1}\">",
                    {Ref("Foo_directory1")}},
        RewriteCase{"TwoComponentsOnOneLineOneReference", "<Component Id=\"c0\"></Component><Component Id=\"c1\">",
                    Project, "Foo", "<Component Id=\"Foo_c0\"></Component><Component Id=\"Foo_c1\">", {Ref("Foo_c0")}},
        RewriteCase{"LowerCaseComponentLeftAlone", "<component Id=\"component0\">", Project, "Foo",
                    "<component Id=\"component0\">", {}},
        RewriteCase{"TwoBlanksBeforeIdLeftAlone", "<Component  Id=\"component0\">", Project, "Foo",
                    "<Component  Id=\"component0\">", {}},
        RewriteCase{"EmptyBaseNameGivesUnderscore", "<Directory Id=\"directory0\">", Project, "",
                    "<Directory Id=\"_directory0\">", {}},
        RewriteCase{"BaseNameWithBlankMadeIdSafe", "<File Id=\"file0\" />", Project, "Program Files",
                    "<File Id=\"Program_Files_file0\" />", {}},
        RewriteCase{"BaseNameWithAmpersandMadeIdSafe", "<Component Id=\"component0\">", Project, "R&D",
                    "<Component Id=\"R_D_component0\">", {Ref("R_D_component0")}}),
    [](const testing::TestParamInfo<RewriteCase>& info) { return std::string(info.param.name); });

TEST(RewriteTallowLine, EachPlaceholderLineGetsItsOwnGuid) {
  CountingGuids guids;
  std::vector<std::string> refs;
  const char* line = "<Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">";
  const std::string first = RewriteTallowLine(line, Project, "Foo", guids.Source(), refs);
  const std::string second = RewriteTallowLine(line, Project, "Foo", guids.Source(), refs);
  EXPECT_NE(first, second);
  EXPECT_EQ(guids.made, 2);
  EXPECT_EQ(refs.size(), 2u);
}

TEST(RewriteTallowLine, LineWithoutPlaceholderMakesNoGuid) {
  CountingGuids guids;
  std::vector<std::string> refs;
  RewriteTallowLine("<Component Id=\"component0\" Guid=\"{X}\">", Project, "Foo", guids.Source(), refs);
  EXPECT_EQ(guids.made, 0);
}

// A whole tallow output, line by line, with the project folder above the source.
TEST(RewriteTallowLine, WholeFragment) {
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
      "                        <File Id=\"file1\" Name=\"b.txt\" Source=\"/home/u/Company/Wix/SourceDir/Foo/sub/b.txt\" />",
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
  CountingGuids guids;
  std::vector<std::string> refs, rewritten;
  for (const std::string& line : tallow) rewritten.push_back(RewriteTallowLine(line, Project, "Foo", guids.Source(), refs));
  EXPECT_EQ(rewritten, expected);
  EXPECT_EQ(refs, (std::vector<std::string>{Ref("Foo_component0"), Ref("Foo_component1")}));
}

struct IdCase {
  const char* name;
  const char* expected;
};

void PrintTo(const IdCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class IdSafeNames : public testing::TestWithParam<IdCase> {};

TEST_P(IdSafeNames, Convert) { EXPECT_EQ(IdSafeName(GetParam().name), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Names, IdSafeNames,
                         testing::Values(IdCase{"Foo", "Foo"}, IdCase{"Foo_1.2", "Foo_1.2"}, IdCase{"_x", "_x"},
                                         IdCase{"", ""}, IdCase{"Program Files", "Program_Files"},
                                         IdCase{"R&D", "R_D"}, IdCase{"1st", "_1st"}, IdCase{".cfg", "_.cfg"},
                                         IdCase{"a-b(c)", "a_b_c_"}, IdCase{"Caf\xC3\xA9", "Caf_"},
                                         IdCase{"\xE4\xB8\xAD\xE6\x96\x87", "__"}),
                         [](const testing::TestParamInfo<IdCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
