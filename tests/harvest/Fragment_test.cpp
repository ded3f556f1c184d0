/*
 * Checks how fragment lines become windows-1252 bytes and how those bytes reach the disk. The
 * encoding cases come from a table and pass through EncodeFragment one line at a time. The file
 * tests call WriteFragmentFile in a temporary folder of their own, then look at the target's
 * content or at the folder's listing, where a leftover temporary file would show. Failures are
 * provoked with a missing folder, a directory in the target's place and a lowered file size limit.
 */
#include "harvest/Fragment.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "tests/common/TempFolder.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

struct EncodingCase {
  const char* name;
  std::string text;
  std::string bytes;
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as a dump
// of the struct's raw bytes.
void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class FragmentEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(FragmentEncoding, WritesWindows1252OrReferences) {
  EXPECT_EQ(EncodeFragment({GetParam().text}), GetParam().bytes + "\r\n");
}

// A character without a windows-1252 byte becomes a hexadecimal reference: E4 B8 AD decodes to
// U+4E2D and gives &#x4E2D;. Malformed UTF-8 gives one &#xFFFD; per byte, so the surrogate ED A0
// 80 gives three. The StrayByte literals are split because \xFFb would read as one hex escape.
INSTANTIATE_TEST_SUITE_P(
    Characters, FragmentEncoding,
    testing::Values(EncodingCase{"Ascii", "<File Name=\"a b&amp;.txt\" />", "<File Name=\"a b&amp;.txt\" />"},
                    EncodingCase{"Latin1", "caf\xC3\xA9 \xC3\xBF \xC2\xA0", "caf\xE9 \xFF \xA0"},
                    EncodingCase{"Windows1252Extras", "\xE2\x82\xAC\xE2\x80\x9C\xC5\xA0\xC5\xB8", "\x80\x93\x8A\x9F"},
                    EncodingCase{"Cjk", "\xE4\xB8\xAD.txt", "&#x4E2D;.txt"},
                    EncodingCase{"OutsideTheBasicPlane", "\xF0\x9F\x98\x80", "&#x1F600;"},
                    EncodingCase{"C1Control", "\xC2\x81", "&#x81;"}, EncodingCase{"Cyrillic", "\xD0\x96", "&#x416;"},
                    EncodingCase{"StrayByte",
                                 "a\xFF"
                                 "b",
                                 "a&#xFFFD;b"},
                    EncodingCase{"CutSequence", "a\xE4\xB8", "a&#xFFFD;&#xFFFD;"},
                    EncodingCase{"OverlongSlash", "\xC0\xAF", "&#xFFFD;&#xFFFD;"},
                    EncodingCase{"Surrogate", "\xED\xA0\x80", "&#xFFFD;&#xFFFD;&#xFFFD;"}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(EncodeFragment, EndsEveryLineWithCrLf) {
  EXPECT_EQ(EncodeFragment({std::string(FragmentDeclaration), "", "<Wix>"}),
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n\r\n<Wix>\r\n");
  // No lines give no bytes at all, while the empty line above still gets its own CRLF.
  EXPECT_EQ(EncodeFragment({}), "");
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // directory_iterator promises no order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteFragmentFile, WritesTheEncodedLinesOverAnOldFile) {
  TempFolder folder;
  const std::string path = folder / "fragment_Foo.wxs";
  WriteFile(path, "an older and longer fragment than the new one");
  WriteFragmentFile(path, {std::string(FragmentDeclaration), "<Wix caf\xC3\xA9=\"\xE4\xB8\xAD\" />"});
  EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Wix caf\xE9=\"&#x4E2D;\" />\r\n");
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"fragment_Foo.wxs"});
}

TEST(WriteFragmentFile, MissingFolderNamesTheFileAndTheReason) {
  TempFolder folder;
  const std::string path = folder / "missing/fragment_Foo.wxs";
  try {
    WriteFragmentFile(path, {"x"});
    FAIL() << "no error";
  } catch (const EFragmentWrite& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write the fragment file \"" + path + "\": No such file or directory");
  }
}

TEST(WriteFragmentFile, FailedRenameLeavesNoTemporaryFile) {
  TempFolder folder;
  const std::string path = folder / "fragment_Foo.wxs";
  // A file cannot be renamed over a directory, so the write gets as far as its last step and fails
  // there.
  std::filesystem::create_directories(path + "/inside");
  EXPECT_THROW(WriteFragmentFile(path, {"x"}), EFragmentWrite);
  EXPECT_TRUE(std::filesystem::is_directory(path + "/inside"));
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"fragment_Foo.wxs"});
}

// Holds the process's file size limit low (and SIGXFSZ ignored) for one scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // Ignored before the limit drops, since the signal's default action ends the process; ignored,
    // the oversized write returns an error instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = old_;
    // The hard limit stays as it was, which lets the destructor raise the soft limit again without
    // privileges.
    low.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &low);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit old_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST(WriteFragmentFile, FailedWriteKeepsTheOldFileWhole) {
  TempFolder folder;
  const std::string path = folder / "fragment_Foo.wxs";
  WriteFile(path, "old");
  // 1000 lines of 100 characters plus CRLF make 102000 bytes, far beyond the 4096 allowed below.
  const std::vector<std::string> big(1000, std::string(100, 'x'));
  {
    FileSizeLimit limit(4096);
    EXPECT_THROW(WriteFragmentFile(path, big), EFragmentWrite);
  }
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{"fragment_Foo.wxs"});
}

}  // namespace
