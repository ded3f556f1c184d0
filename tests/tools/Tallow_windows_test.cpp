// tallow.exe on a real tree of Windows paths: drive letters, backslashes, names with blanks
// and "&", hidden files (harvested like any other), CR LF line ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>

#include "platform/Files.h"
#include "platform/ProgramPath.h"
#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"

namespace {

using testing_support::ProgramResult;
using testing_support::RunCaptured;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Takes the running test program's own path up to its last backslash and puts tallow.exe there, so
// C:\out\tests.exe gives C:\out\tallow.exe. Both programs must therefore be in the same folder.
std::string Tallow() {
  const std::string self = platform::ProgramPath();
  return self.substr(0, self.rfind('\\')) + "\\tallow.exe";
}

// The output with each CR LF as LF; false in ok when a line ends without CR.
std::string WithoutCr(const std::string& text, bool& ok) {
  std::string out;
  ok = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped: "a\r\n" becomes "a\n", while a lone CR stays in
    // the result and makes a comparison fail.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    // The look back is into text, not out, where the CR is already gone. An LF at index 0 has
    // nothing before it and counts as bare; empty text leaves ok true.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ok = false;
    out += text[i];
  }
  return out;
}

// Each test gets its own fixture object, and SetUp fills its tree before the test body runs. root
// is empty until then.
class WindowsTallow : public testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    // The ampersand is passed as it is on the command line but has to come out as &amp; in the
    // XML.
    root = tree / "R&D Files";
    // This also makes root itself. sub holds no file directly, only deeper, so it is expected as a
    // Directory without a Component.
    fs::create_directories(root + "\\sub\\deeper");
    // Alpha stays empty, and the expected output still has a Directory element for it.
    fs::create_directories(root + "\\Alpha");
    // The files are made in the order b.dll, a b.txt, .dot but expected as .dot, a b.txt, b.dll,
    // so the order of creation must not show.
    WriteFile(root + "\\b.dll", "b");
    WriteFile(root + "\\a b.txt", "a");
    WriteFile(root + "\\.dot", "d");
    WriteFile(root + "\\sub\\deeper\\z.txt", "z");
    ::SetFileAttributesW(fs::path(root + "\\b.dll").wstring().c_str(), FILE_ATTRIBUTE_HIDDEN);
  }
  TempFolder tree;
  std::string root;
};

TEST_F(WindowsTallow, PrintsTheTreeWithWindowsPaths) {
  const ProgramResult result = RunCaptured({Tallow(), "-nologo", "-d", root}, tree.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  bool crLf = false;
  const std::string out = WithoutCr(result.out, crLf);
  EXPECT_TRUE(crLf);
  // The expected root as it stands in XML, with the ampersand already escaped.
  const std::string r = tree.Path() + "\\R&amp;D Files";
  EXPECT_TRUE(r.size() > 2 && r[1] == ':') << r;
  // Ids count on through the whole document. A folder's files come before its subfolders, so root
  // takes file0 to file2 and component0, and z.txt deep below gets file3 in component1.
  EXPECT_EQ(out,
            "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
            "    <Fragment>\n"
            "        <DirectoryRef Id=\"TARGETDIR\">\n"
            "            <Directory Id=\"directory0\" Name=\"R&amp;D Files\">\n"
            "                <Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">\n"
            "                    <File Id=\"file0\" Name=\".dot\" Source=\"" +
                r +
                "\\.dot\" />\n"
                "                    <File Id=\"file1\" Name=\"a b.txt\" Source=\"" +
                r +
                "\\a b.txt\" />\n"
                "                    <File Id=\"file2\" Name=\"b.dll\" Source=\"" +
                r +
                "\\b.dll\" />\n"
                "                </Component>\n"
                "                <Directory Id=\"directory1\" Name=\"Alpha\">\n"
                "                </Directory>\n"
                "                <Directory Id=\"directory2\" Name=\"sub\">\n"
                "                    <Directory Id=\"directory3\" Name=\"deeper\">\n"
                "                        <Component Id=\"component1\" Guid=\"PUT-GUID-HERE\">\n"
                "                            <File Id=\"file3\" Name=\"z.txt\" Source=\"" +
                r +
                "\\sub\\deeper\\z.txt\" />\n"
                "                        </Component>\n"
                "                    </Directory>\n"
                "                </Directory>\n"
                "            </Directory>\n"
                "        </DirectoryRef>\n"
                "    </Fragment>\n"
                "</Wix>\n");
}

TEST_F(WindowsTallow, RelativeAndSlashedFoldersGiveAbsoluteSources) {
  const ProgramResult relative = RunCaptured({Tallow(), "-nologo", "-d", ".\\R&D Files\\sub\\"}, tree.Path());
  const ProgramResult slashed = RunCaptured({Tallow(), "-nologo", "-d", "R&D Files/sub"}, tree.Path());
  // This run starts in another folder, so its output cannot depend on the working folder and can
  // serve as the reference.
  const ProgramResult absolute = RunCaptured({Tallow(), "-nologo", "-d", root + "\\sub"}, "C:\\");
  ASSERT_EQ(relative.exitCode, 0) << relative.err;
  EXPECT_EQ(relative.out, absolute.out);
  EXPECT_EQ(slashed.out, absolute.out);
  // Equal outputs alone would not show that the paths are absolute; this does.
  EXPECT_NE(relative.out.find("Source=\"" + tree.Path() + "\\R&amp;D Files\\sub\\deeper\\z.txt\""), std::string::npos);
}

// Names outside the console's code page reach a reader of the output as UTF-8, folder,
// files and error messages alike; -help says so.
TEST_F(WindowsTallow, WritesUtf8ToAPipeOrFile) {
  const std::string folder = tree / "Données 日本語";
  // On Windows std::filesystem reads a narrow string in the ANSI code page, so the name is
  // converted first.
  std::filesystem::create_directories(platform::NativePath(folder));
  WriteFile(folder + "\\€uro.txt", "e");
  // The emoji takes a surrogate pair in UTF-16 and four bytes in UTF-8, unlike the euro sign,
  // which needs one unit and three bytes.
  WriteFile(folder + "\\😀.txt", "s");
  const ProgramResult result = RunCaptured({Tallow(), "-nologo", "-d", folder}, tree.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("<Directory Id=\"directory0\" Name=\"Données 日本語\">"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Name=\"€uro.txt\" Source=\"" + folder + "\\€uro.txt\""), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Name=\"😀.txt\""), std::string::npos) << result.out;
  const ProgramResult missing = RunCaptured({Tallow(), "-nologo", "-d", folder + "\\Ελληνικά"}, tree.Path());
  EXPECT_EQ(missing.exitCode, 1);
  // Only the start is compared; the reason after the colon is left open.
  EXPECT_TRUE(missing.err.starts_with("tallow: cannot read the folder \"" + folder + "\\Ελληνικά\": ")) << missing.err;
  const ProgramResult help = RunCaptured({Tallow(), "-help"}, tree.Path());
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("The output is UTF-8"), std::string::npos) << help.out;
}

TEST_F(WindowsTallow, ErrorsGoToStandardErrorWithAFailingExit) {
  // One argument names nothing and the other names a file; both must fail as a folder that cannot
  // be read.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-nologo", "-d", "missing"},
                                               std::vector<std::string>{"-nologo", "-d", "R&D Files\\b.dll"}}) {
    std::vector<std::string> all{Tallow()};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramResult result = RunCaptured(all, tree.Path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    // The arguments are relative, but the message must name the full path.
    EXPECT_TRUE(result.err.starts_with("tallow: cannot read the folder \"" + tree.Path() + "\\")) << result.err;
  }
  const ProgramResult bad = RunCaptured({Tallow(), "-x"}, tree.Path());
  // Exit code 2 stands for bad arguments, 1 for a folder that cannot be read.
  EXPECT_EQ(bad.exitCode, 2);
  bool crLf = false;
  EXPECT_EQ(WithoutCr(bad.err, crLf), "tallow: bad arguments\nusage: tallow [-nologo] -d DIR\n");
}

}  // namespace
