// quarnel.exe on the names and paths that Windows users have: folders and files named in
// any script, non-ASCII project and source folders and prefixes, UNC and \\?\ paths, paths
// longer than MAX_PATH, read-only fragments, a harvester that writes the OEM code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "harvest/Fragment.h"
#include "harvest/Xml.h"
#include "platform/Files.h"
#include "platform/ProgramPath.h"
#include "platform/windows/Text.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WindowsProcess.h"

namespace {

using testing_support::OwnFolder;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WithoutCr;
using testing_support::WriteFile;

// The UTF-8 path goes through NativePath before the filesystem library sees it, as these tests
// make names in many scripts and a path of more than 300 characters. Missing parents are made too,
// and a folder that already stands is no error.
void MakeFolders(const std::string& path) { std::filesystem::create_directories(platform::NativePath(path)); }

// A fragment's text as the program's text: windows-1252 decoded, character references read.
std::string FragmentText(const std::string& path) { return XmlUnescaped(DecodeFragment(ReadFile(path))); }

// Each run gives fresh GUIDs, so fragments of two runs compare equal only once every GUID in
// braces has become the same text. The pattern counts 36 hex digits or hyphens without checking
// where the hyphens stand.
std::string WithoutGuids(const std::string& text) {
  return std::regex_replace(text, std::regex("\\{[0-9A-Fa-f-]{36}\\}"), "{GUID}");
}

// The GUIDs of a fragment, in their order.
std::vector<std::string> Guids(const std::string& text) {
  std::vector<std::string> guids;
  // The iterator keeps a pointer to the regex and iterators into the text, so the regex is a named
  // object that outlives the loop; a temporary would dangle.
  const std::regex guid("\\{[0-9A-Fa-f-]{36}\\}");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), guid); it != std::sregex_iterator(); ++it)
    guids.push_back(it->str());
  return guids;
}

// Runs quarnel.exe in a temporary folder that each test gets anew with its fixture object. A test
// calls Project first, as the three paths are empty until then; only a test that wants a missing
// project builds its paths from base alone. Output comes back without carriage returns, so
// expected texts can be written with bare line feeds.
class WindowsNames : public testing::Test {
 protected:
  ProgramResult Quarnel(std::vector<std::string> args) {
    // The arguments are taken by value, so putting the program in front leaves the caller's list
    // as it was; a test can pass the same list to several runs.
    args.insert(args.begin(), OwnFolder() + "\\quarnel.exe");
    ProgramResult result = RunCaptured(args, base.Path());
    result.out = WithoutCr(result.out);
    result.err = WithoutCr(result.err);
    return result;
  }
  // A project folder with Product.wxs and a source folder, both named as given.
  void Project(const std::string& projectName, const std::string& sourceName) {
    project = base / projectName;
    projectFile = project + "\\Product.wxs";
    source = project + "\\" + sourceName;
    // Making the source folder also makes the project folder above it, which must exist before
    // Product.wxs is written into it.
    MakeFolders(source);
    WriteFile(projectFile, "");
  }

  TempFolder base;
  std::string project, projectFile, source;
};

// Every first-level folder holds one file, two levels down in bin, so each name must give exactly
// one fragment, one component and one reference.
TEST_F(WindowsNames, FirstLevelFoldersInEveryScriptGetTheirOwnFragments) {
  Project("Wix", "Src");
  const std::vector<std::string> names = {"Données", "Ünïcödé", "日本語", "Ελληνικά", "Emoji 😀 Pack", "naïve café"};
  for (const std::string& name : names) {
    MakeFolders(source + "\\" + name + "\\bin");
    WriteFile(source + "\\" + name + "\\bin\\" + name + ".txt", name);
  }
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", source});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(result.err.starts_with("The \"Quarnel Tallow\" process has completed with 6 Components discovered."))
      << result.err;
  for (const std::string& name : names) {
    const std::string fragment = project + "\\fragment_" + name + ".wxs";
    ASSERT_TRUE(platform::IsRegularFile(fragment)) << name;
    // The decoded text is UTF-8 whether the fragment holds a character as a windows-1252 byte or
    // as a reference, so one comparison serves é and 日 alike.
    const std::string text = FragmentText(fragment);
    EXPECT_NE(text.find("<Directory Id=\""), std::string::npos) << text;
    EXPECT_NE(text.find("Name=\"" + name + "\">"), std::string::npos) << text;
    // Source is relative to the project folder, which is why it starts with Src and not with a
    // drive.
    EXPECT_NE(text.find("Name=\"" + name + ".txt\" Source=\"Src\\" + name + "\\bin\\" + name + ".txt\""),
              std::string::npos)
        << text;
  }
  // Counts the references by searching on from one character past the last match. With six folders
  // of one component each, the count must be six.
  std::size_t refs = 0;
  for (std::size_t at = result.out.find("<ComponentRef "); at != std::string::npos;
       at = result.out.find("<ComponentRef ", at + 1))
    ++refs;
  EXPECT_EQ(refs, names.size()) << result.out;
  // A character that an Id cannot take becomes one underscore, however many bytes it has: é gives
  // "Donn_es", and the blank, the emoji and the blank give the three underscores of
  // "Emoji___Pack".
  EXPECT_NE(result.out.find("<ComponentRef Id=\"Donn_es_component0\" />"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("<ComponentRef Id=\"Emoji___Pack_component0\" />"), std::string::npos) << result.out;
}

TEST_F(WindowsNames, FileNamesOutsideEveryCodePageComeOutRight) {
  Project("Wix", "Src");
  MakeFolders(source + "\\Files");
  for (const std::string name : {"€uro.txt", "ファイル.txt", "😀.txt"}) WriteFile(source + "\\Files\\" + name, "x");
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", source});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The raw bytes are read here, not the decoded text, because the encoding itself is under test.
  const std::string bytes = ReadFile(project + "\\fragment_Files.wxs");
  // windows-1252 holds the euro sign; the others stand as character references.
  EXPECT_NE(bytes.find("Name=\"\x80uro.txt\" Source=\"Src\\Files\\\x80uro.txt\""), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("Name=\"&#x30D5;&#x30A1;&#x30A4;&#x30EB;.txt\""), std::string::npos) << bytes;
  // One reference stands for the whole code point. Two references for its UTF-16 halves, D83D and
  // DE00, would not be valid XML.
  EXPECT_NE(bytes.find("Name=\"&#x1F600;.txt\" Source=\"Src\\Files\\&#x1F600;.txt\""), std::string::npos) << bytes;
}

// A harvester writing the OEM code page: its lines are read in it; a name it cannot state
// ("?" for the euro sign) fails the folder, never written as a wrong name.
TEST_F(WindowsNames, HarvesterWritingTheOemCodePageIsReadInItAndItsLostNamesFail) {
  Project("Wix", "Src");
  MakeFolders(source + "\\Über");
  WriteFile(source + "\\Über\\Données.txt", "x");
  // The placeholder stands for the folder to harvest; the quotes keep a path with blanks one
  // argument.
  const std::string oemTemplate = "quarnel_oem_harvester.exe -nologo -d \"[each_above_path]\"";
  ProgramResult result = Quarnel({"--project", projectFile, "--source", source, "--template", oemTemplate});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string text = FragmentText(project + "\\fragment_Über.wxs");
  EXPECT_NE(text.find("Name=\"Données.txt\" Source=\"Src\\Über\\Données.txt\""), std::string::npos) << text;

  WriteFile(source + "\\Über\\€uro.txt", "x");
  // Taken after the good run, so that the comparison below shows the failed run left that run's
  // fragment untouched, down to its GUIDs.
  const std::string before = ReadFile(project + "\\fragment_Über.wxs");
  result = Quarnel({"--project", projectFile, "--source", source, "--template", oemTemplate});
  EXPECT_EQ(result.exitCode, 5) << result.err;
  EXPECT_NE(result.err.find("the name \"" + source + "\\Über\\?uro.txt\" is not the name on disk"), std::string::npos)
      << result.err;
  EXPECT_EQ(ReadFile(project + "\\fragment_Über.wxs"), before);
  // Our harvester states it.
  result = Quarnel({"--project", projectFile, "--source", source});
  // The same folder succeeds without --template, so the failure above came from the harvester's
  // output and not from the file.
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(FragmentText(project + "\\fragment_Über.wxs").find("Name=\"€uro.txt\""), std::string::npos);
}

TEST_F(WindowsNames, NonAsciiProjectSourceAndPrefixWorkAsAsciiOnes) {
  Project("Projét Ünï", "Sourcé");
  MakeFolders(source + "\\App");
  WriteFile(source + "\\App\\a.txt", "a");
  WriteFile(source + "\\App\\b.txt", "b");
  const std::vector<std::string> args = {"--project", projectFile, "--source", source, "--prefix", "frägment_"};
  ProgramResult result = Quarnel(args);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string fragment = project + "\\frägment_App.wxs";
  const std::string first = FragmentText(fragment);
  EXPECT_NE(first.find("Source=\"Sourcé\\App\\a.txt\""), std::string::npos) << first;
  // The line feed in front pins the command to the start of a line; the same holds for the
  // candle.exe line.
  EXPECT_NE(result.out.find("\ncd " + project + "\\\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\ncandle.exe frägment_App.wxs  Product.wxs\n"), std::string::npos) << result.out;

  std::vector<std::string> keep = args;
  keep.push_back("--keep-guids");
  result = Quarnel(keep);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Both files lie in one folder and share one component, so the run reports 1 kept. Comparing the
  // GUIDs in order also shows that none moved to another element.
  EXPECT_EQ(Guids(FragmentText(fragment)), Guids(first));
  EXPECT_NE(result.out.find("<!-- Component GUIDs: 1 kept, 0 changed, 0 new;"), std::string::npos) << result.out;

  // A file under the fragment's name that holds a <Product> is a project, not a fragment: the run
  // must refuse with exit code 7 and leave its text alone.
  WriteFile(fragment, "<Wix><Product Id=\"*\"></Product></Wix>");
  result = Quarnel(args);
  EXPECT_EQ(result.exitCode, 7) << result.err;
  EXPECT_NE(result.err.find("holds a <Product> element"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(fragment), "<Wix><Product Id=\"*\"></Product></Wix>");
}

// \\?\ and UNC forms of the project and source give the fragments the drive form gives.
// The wine prefix reaches its C: drive as \\localhost\C$ (scripts/build.sh links it).
TEST_F(WindowsNames, UncAndLongFormPathsGiveTheFragmentsOfDrivePaths) {
  Project("Wix Project", "Src");
  MakeFolders(source + "\\Données\\sub");
  WriteFile(source + "\\Données\\sub\\€uro.txt", "x");
  WriteFile(source + "\\Données\\top.txt", "t");
  // The UNC form below is cut out of the path by position, which works only for a path that starts
  // with a drive letter, a colon and a backslash.
  ASSERT_EQ(project.substr(1, 2), ":\\");
  const std::string fragment = project + "\\fragment_Données.wxs";
  // Each run is given another form of the path but writes the same file, which is read back
  // through the drive path. The checks inside are EXPECT, as ASSERT cannot be used in a function
  // that returns a value.
  const auto harvest = [&](const std::string& projectForm) {
    const ProgramResult result =
        Quarnel({"--project", projectForm + "\\Product.wxs", "--source", projectForm + "\\Src"});
    EXPECT_EQ(result.exitCode, 0) << projectForm << ": " << result.err;
    EXPECT_NE(result.out.find("\ncd " + projectForm + "\\\n"), std::string::npos) << result.out;
    return WithoutGuids(ReadFile(fragment));
  };
  const std::string drive = harvest(project);
  // The literal is split after \xE9 because a hex escape takes every hex digit that follows, and
  // the "e" of "es" is one.
  EXPECT_NE(drive.find("Source=\"Src\\Donn\xE9"
                       "es\\sub\\\x80uro.txt\""),
            std::string::npos)
      << drive;
  EXPECT_EQ(harvest("\\\\?\\" + project), drive);
  // For example, C:\T\Wix Project becomes \\localhost\C$\T\Wix Project: the letter, a dollar sign,
  // then everything after the colon.
  const std::string unc = "\\\\localhost\\" + project.substr(0, 1) + "$" + project.substr(2);
  // Stops here with its own message if the share is out of reach, so that this is not taken for a
  // failed harvest.
  ASSERT_TRUE(platform::IsFolder(unc)) << unc << " cannot be reached";
  EXPECT_EQ(harvest(unc), drive);
}

TEST_F(WindowsNames, PathsLongerThanMaxPathAreHarvested) {
  Project("Wix", "Src");
  std::string deep = source + "\\Deep";
  while (deep.size() < 300) deep += "\\a folder with a long name";
  MakeFolders(deep);
  const std::string file = deep + "\\the file at the end of a long path.txt";
  // MAX_PATH is 260, so a path above 300 is past the limit with room to spare.
  ASSERT_GT(file.size(), 300u);
  WriteFile(file, "x");
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", source});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string text = FragmentText(project + "\\fragment_Deep.wxs");
  // The offset skips the project folder and the backslash after it, leaving the relative path that
  // starts with Src.
  EXPECT_NE(text.find("Source=\"" + file.substr(project.size() + 1) + "\""), std::string::npos) << text;
}

TEST_F(WindowsNames, ReadOnlyFragmentIsRefusedNamingTheFileAndTheAttribute) {
  Project("Wix", "Src");
  MakeFolders(source + "\\App");
  WriteFile(source + "\\App\\a.txt", "a");
  const std::string fragment = project + "\\fragment_App.wxs";
  WriteFile(fragment, "checked out");
  // Set only after the text is written, since Windows does not open a read-only file for writing.
  // It is cleared again right after the run, before any check.
  ASSERT_TRUE(::SetFileAttributesW(platform::windows::Wide(fragment).c_str(), FILE_ATTRIBUTE_READONLY));
  const ProgramResult result = Quarnel({"--project", projectFile, "--source", source});
  ::SetFileAttributesW(platform::windows::Wide(fragment).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(result.exitCode, 6) << result.err;
  EXPECT_NE(result.err.find("\"" + fragment + "\": it has the read-only attribute"), std::string::npos) << result.err;
  EXPECT_EQ(ReadFile(fragment), "checked out");
  // A check replaces nothing: the attribute does not stand in its way.
  EXPECT_EQ(Quarnel({"--project", projectFile, "--source", source, "--check"}).exitCode, 8);
}

TEST_F(WindowsNames, FirstErrorOfTheProcessNamesItsReason) {
  const ProgramResult result =
      Quarnel({"--project", base / "Nowhere\\Deeper\\Product.wxs", "--source", base / "Nowhere\\Src"});
  EXPECT_EQ(result.exitCode, 3);
  // The reason is taken from the system's own message for the code, so the test holds in any
  // display language. The code is "path not found" because the parent folder Nowhere is missing as
  // well.
  const std::string expected = "quarnel: cannot make the project folder current: " + (base / "Nowhere\\Deeper") + ": " +
                               std::error_code(ERROR_PATH_NOT_FOUND, platform::windows::ErrorCategory()).message();
  EXPECT_EQ(result.err, expected + "\n");
  EXPECT_EQ(result.err.find("Success"), std::string::npos);
}

// Both programs carry the application manifest that lets Windows give them long paths.
TEST(WindowsPrograms, CarryTheManifestThatTakesLongPaths) {
  for (const std::string program : {"quarnel.exe", "tallow.exe"}) {
    // Loaded as data, the program's resources can be read without running its code or loading the
    // libraries it needs.
    const HMODULE module = ::LoadLibraryExW(platform::windows::Wide(OwnFolder() + "\\" + program).c_str(), nullptr,
                                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << program;
    // Windows looks for a program's own manifest under resource number 1.
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    ASSERT_NE(found, nullptr) << program << " has no application manifest";
    // A resource has no terminating zero, so its length comes from SizeofResource. The string is a
    // copy and stays valid after the module is freed.
    const std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(module, found))),
                               ::SizeofResource(module, found));
    EXPECT_NE(manifest.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true"
                            "</longPathAware>"),
              std::string::npos)
        << manifest;
    ::FreeLibrary(module);
  }
}

}  // namespace
