/*
 * Runs the built tallow program on temporary folders and compares its exit code, standard output
 * and standard error with the exact text expected. RunTallow starts it in a given working folder,
 * so relative arguments and messages can be tested too. Tests on a mixed tree share a fixture that
 * builds it anew for each of them, while the order and escaping tests make folders of their own.
 * The trees contain links and names with quotes, tabs or line breaks, so they need a POSIX file
 * system.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"

namespace {

using testing_support::ProgramResult;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;

const std::string Tallow = std::string(QUARNEL_BIN_DIR) + "/tallow";

// The program's path goes first, followed by the arguments. The folder is the working folder
// against which a relative DIR is resolved.
ProgramResult RunTallow(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<std::string> all{Tallow};
  all.insert(all.end(), args.begin(), args.end());
  return RunCaptured(all, folder);
}

// A tree with files and folders out of order, names to escape, an empty folder and links.
class TallowTree : public testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    // The ampersand puts a character to escape into every Source of the output, while error
    // messages show it raw.
    root = tree / "R&D";
    fs::create_directories(root + "/sub/deeper");
    fs::create_directories(root + "/empty");
    fs::create_directories(root + "/Alpha");
    WriteFile(root + "/b.dll", "b");
    WriteFile(root + "/a \"q\" <'x'>.txt", "a");
    WriteFile(root + "/sub/deeper/z.txt", "z");
    WriteFile(root + "/.hidden", "h");
    fs::create_directory_symlink(root + "/sub", root + "/link-to-folder");
    fs::create_symlink(root + "/b.dll", root + "/link-to-file");
    fs::create_symlink(root + "/missing", root + "/broken-link");
  }

  TempFolder tree;
  std::string root;
};

TEST_F(TallowTree, PrintsTheTreeSortedWithIdsPerKind) {
  // The expected text also fixes what is left out: the links to a folder and to nothing do not
  // appear, but the link to a file is listed under its own path. Files come before folders. Each
  // kind of id counts through the whole tree, and a folder gets a Component only if it holds files
  // itself, so "sub" has none and "deeper" gets component1.
  const ProgramResult result = RunTallow({"-nologo", "-d", root}, tree.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  // Only the "R&D" part is written escaped, so the temporary folder's own path must have no
  // characters that need it.
  const std::string r = tree.Path() + "/R&amp;D";
  EXPECT_EQ(result.out,
            "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
            "    <Fragment>\n"
            "        <DirectoryRef Id=\"TARGETDIR\">\n"
            "            <Directory Id=\"directory0\" Name=\"R&amp;D\">\n"
            "                <Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">\n"
            "                    <File Id=\"file0\" Name=\".hidden\" Source=\"" +
                r +
                "/.hidden\" />\n"
                "                    <File Id=\"file1\" Name=\"a &quot;q&quot; &lt;&apos;x&apos;&gt;.txt\" Source=\"" +
                r +
                "/a &quot;q&quot; &lt;&apos;x&apos;&gt;.txt\" />\n"
                "                    <File Id=\"file2\" Name=\"b.dll\" Source=\"" +
                r +
                "/b.dll\" />\n"
                "                    <File Id=\"file3\" Name=\"link-to-file\" Source=\"" +
                r +
                "/link-to-file\" />\n"
                "                </Component>\n"
                "                <Directory Id=\"directory1\" Name=\"Alpha\">\n"
                "                </Directory>\n"
                "                <Directory Id=\"directory2\" Name=\"empty\">\n"
                "                </Directory>\n"
                "                <Directory Id=\"directory3\" Name=\"sub\">\n"
                "                    <Directory Id=\"directory4\" Name=\"deeper\">\n"
                "                        <Component Id=\"component1\" Guid=\"PUT-GUID-HERE\">\n"
                "                            <File Id=\"file4\" Name=\"z.txt\" Source=\"" +
                r +
                "/sub/deeper/z.txt\" />\n"
                "                        </Component>\n"
                "                    </Directory>\n"
                "                </Directory>\n"
                "            </Directory>\n"
                "        </DirectoryRef>\n"
                "    </Fragment>\n"
                "</Wix>\n");
}

// Windows' order, not the bytes': letters as upper case ("b" before "C", "A" before "_"),
// UTF-16 code units (U+1F600 before U+E000), names that differ only in case by their bytes.
TEST(TallowOrder, IsByNameAsWindowsComparesThem) {
  TempFolder tree;
  // "_" lies between the upper-case and lower-case letters, so "b.txt" comes before "_x" only when
  // compared as upper case. U+1F600 starts with the code unit D83D, below E000, though its UTF-8
  // bytes sort after those of U+E000.
  const std::vector<std::string> windowsOrder = {
      "A", "a", "b.txt", "C.txt", "_x", "\xC3\xA9", "\xC3\xBF", "\xF0\x9F\x98\x80", "\xEE\x80\x80"};
  // Created in reverse, so a listing in order of creation cannot pass for a sorted one.
  for (auto name = windowsOrder.rbegin(); name != windowsOrder.rend(); ++name) WriteFile(tree / *name, "x");
  std::filesystem::create_directory(tree / "B");
  std::filesystem::create_directory(tree / "a1");
  const ProgramResult result = RunTallow({"-nologo", "-d", tree.Path()}, tree.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> names;
  // Matches files and folders alike, in the order of the output. Names are compared as printed, so
  // none here may need escaping.
  const std::regex name(" Name=\"([^\"]*)\"");
  for (std::sregex_iterator it(result.out.begin(), result.out.end(), name), end; it != end; ++it)
    names.push_back((*it)[1].str());
  std::vector<std::string> expected = windowsOrder;
  // The harvested folder itself is the first Name, taken from the last part of its path.
  expected.insert(expected.begin(), tree.Path().substr(tree.Path().rfind('/') + 1));
  // By bytes "B" would come before "a1".
  expected.insert(expected.end(), {"a1", "B"});  // files first, then the folders
  EXPECT_EQ(names, expected) << result.out;
}

// Every character that an attribute value escapes, alone, in a run and at either end of a
// name: the five entities, tab, LF and CR as references, "$$" for "$", "!!(" for "!(" only.
TEST(TallowEscaping, NamesAsAttributeValues) {
  // A "!" is doubled only directly before "(". In "!!(" the first is followed by another "!" and
  // stays, the second is doubled, and the result has three.
  const std::vector<std::pair<std::string, std::string>> cases = {{"&", "&amp;"},
                                                                  {"a<b>c", "a&lt;b&gt;c"},
                                                                  {"\"'", "&quot;&apos;"},
                                                                  {"t\tl\nr\r", "t&#x9;l&#xA;r&#xD;"},
                                                                  {"$x$", "$$x$$"},
                                                                  {"!(loc.X)!", "!!(loc.X)!"},
                                                                  {"wow!", "wow!"},
                                                                  {"!!(", "!!!("},
                                                                  {"plain name.txt", "plain name.txt"}};
  for (const auto& [name, escaped] : cases) {
    // A new folder for each case, so its file is the only one in the output.
    TempFolder tree;
    WriteFile(tree / name, "x");
    const ProgramResult result = RunTallow({"-nologo", "-d", tree.Path()}, tree.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Name and Source are matched as one string with their quotes, so the name has to be escaped
    // alike in both and nothing may stand before or after it.
    EXPECT_NE(result.out.find(" Name=\"" + escaped + "\" Source=\"" + tree.Path() + "/" + escaped + "\""),
              std::string::npos)
        << name << "\n"
        << result.out;
  }
}

TEST_F(TallowTree, RelativeFolderGivesAbsoluteSources) {
  const ProgramResult relative = RunTallow({"-nologo", "-d", "./R&D/sub/"}, tree.Path());
  // Run from "/", so the working folder cannot help to form the paths. Equal output shows that the
  // "./" and the trailing slash leave no trace in names or sources.
  const ProgramResult absolute = RunTallow({"-nologo", "-d", root + "/sub"}, "/");
  ASSERT_EQ(relative.exitCode, 0) << relative.err;
  EXPECT_EQ(relative.out, absolute.out);
  // Equality alone would also hold if both runs were wrong in the same way, so one source is
  // checked in full.
  EXPECT_NE(relative.out.find("Source=\"" + tree.Path() + "/R&amp;D/sub/deeper/z.txt\""), std::string::npos);
}

TEST_F(TallowTree, BannerWithoutNologo) {
  const ProgramResult result = RunTallow({"-d", root}, tree.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with("tallow, the Quarnel harvester stand-in, version ")) << result.out;
  // One blank line separates the banner from the XML.
  EXPECT_NE(result.out.find("\n\n<Wix xmlns="), std::string::npos);
}

TEST_F(TallowTree, ErrorsGoToStandardErrorWithAFailingExit) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // A folder that cannot be read is reported by its absolute path even when given relatively. A
  // missing DIR, a repeated -d and an unknown option all end in the same usage text.
  const std::vector<Case> cases = {
      {{"-nologo", "-d", "missing"},
       "tallow: cannot read the folder \"" + tree.Path() + "/missing\": No such file or directory\n"},
      {{"-nologo", "-d", "R&D/b.dll"}, "tallow: cannot read the folder \"" + root + "/b.dll\": Not a directory\n"},
      {{"-nologo"}, "tallow: bad arguments\nusage: tallow [-nologo] -d DIR\n"},
      {{"-d"}, "tallow: bad arguments\nusage: tallow [-nologo] -d DIR\n"},
      {{"-d", root, "-d", root}, "tallow: bad arguments\nusage: tallow [-nologo] -d DIR\n"},
      {{"-nologo", "-x", "-d", root}, "tallow: bad arguments\nusage: tallow [-nologo] -d DIR\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = RunTallow(c.args, tree.Path());
    EXPECT_NE(result.exitCode, 0) << c.message;
    // Two of the cases lack -nologo, so this also shows that no banner is printed before the
    // arguments have been accepted.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
  }
}

}  // namespace
