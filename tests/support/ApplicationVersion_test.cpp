// FileVersionText over real program files: PE files made here by the mingw-w64 resource
// compiler and linker, and this test program, an ELF file linked with our version block.
#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/ProgramPath.h"
#include "platform/VersionResource.h"
#include "support/ApplicationWorkUnit.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/TempFolder.h"

namespace {

using platform::VersionBlock;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempFolder;
using testing_support::WriteFile;

// The middle key is a language and a code page in hex: 0409 is US English and 04E4 is 1252, the
// same pair that VersionResource writes as its default Translation.
constexpr const char* FileVersionPath = "\\StringFileInfo\\040904E4\\FileVersion";

// A VERSIONINFO resource with one string table per (key, values) pair.
std::string VersionResource(const std::vector<std::pair<std::string, std::string>>& tables,
                            const std::string& translation = "0x409, 1252") {
  std::string rc =
      "1 VERSIONINFO\nFILEVERSION 2,3,4,5\nPRODUCTVERSION 2,3,4,5\nFILEFLAGSMASK 0x3f\nFILEFLAGS 0\n"
      "FILEOS 0x40004\nFILETYPE 1\nFILESUBTYPE 0\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n";
  // Values go in raw, so they must be whole VALUE lines with their own line ends; only the BLOCK
  // around them is added here.
  for (const auto& [key, values] : tables) rc += "    BLOCK \"" + key + "\"\n    BEGIN\n" + values + "    END\n";
  return rc + "  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", " + translation + "\n  END\nEND\n";
}

// Alone, this gives a program that has resources but no version block, which is the NoVersionBlock
// case.
const std::string OtherResources = "STRINGTABLE\nBEGIN\n  1 \"hello\"\nEND\nREADME RCDATA\nBEGIN\n  \"data\"\nEND\n";
const std::string EnglishStrings =
    "      VALUE \"CompanyName\", \"Zirvane\\0\"\n      VALUE \"FileVersion\", \"2.3.4.5\\0\"\n";

// Compiles the resource script and links it: into a whole C program, or into an image
// that holds nothing but the resources.
std::string BuildPe(const TempFolder& folder, const std::string& name, const std::string& rc, bool wholeProgram) {
  // A failing tool is reported with EXPECT and the path is returned all the same, so a failure
  // here explains any wrong text the test reports after it.
  const std::string script = folder / (name + ".rc"), object = folder / (name + ".o"), exe = folder / (name + ".exe");
  WriteFile(script, rc);
  EXPECT_EQ(RunProgram({"x86_64-w64-mingw32-windres", script, "-O", "coff", "-o", object}), 0) << rc;
  if (wholeProgram) {
    const std::string source = folder / (name + ".c");
    WriteFile(source, "int main(void) { return 0; }\n");
    EXPECT_EQ(RunProgram({"x86_64-w64-mingw32-gcc", "-o", exe, source, object}), 0);
  } else {
    // Without the C runtime there is no start symbol, so the entry address is given as 0. The
    // tests read this image and do not run it.
    EXPECT_EQ(RunProgram({"x86_64-w64-mingw32-gcc", "-nostdlib", "-Wl,--entry=0", "-o", exe, object}), 0);
  }
  return exe;
}

std::vector<std::uint8_t> Bytes(const std::string& path) {
  const std::string text = ReadFile(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

struct PeCase {
  const char* name;
  std::string rc;
  bool wholeProgram;
  std::string expected;
  friend void PrintTo(const PeCase& c, std::ostream* out) { *out << c.name; }
};

// Calls check for the prefixes of image every step bytes long, all in one buffer whose bytes
// beyond the prefix are poisoned, so that AddressSanitizer reports any read past its end.
template <class Check>
void ForEachPrefix(const std::vector<std::uint8_t>& image, std::size_t step, Check check) {
  std::vector<std::uint8_t> buffer = image;
  ASAN_POISON_MEMORY_REGION(buffer.data(), buffer.size());
  for (std::size_t length = 0; length < buffer.size(); length += step) {
    // Only the newest step bytes are opened, since the earlier ones already are. The full size is
    // never passed: ten bytes with a step of 3 give the lengths 0, 3, 6 and 9.
    if (length > 0) ASAN_UNPOISON_MEMORY_REGION(buffer.data() + length - step, step);
    check(std::span<const std::uint8_t>(buffer.data(), length), length);
  }
  // The marks must be lifted before the vector gives its memory back, so that they do not outlive
  // the buffer.
  ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.size());
}

std::vector<PeCase> PeCases() {
  // EnglishAfterGerman would give 9.9 if the first table were taken. GermanOnly and
  // EnglishUnicodeOnly carry a Translation that matches their table and still expect empty text,
  // because language and code page must both be those of FileVersionPath.
  return {
      {"EnglishProgram", VersionResource({{"040904E4", EnglishStrings}}) + OtherResources, true, "2.3.4.5"},
      {"KeyInLowerCase", VersionResource({{"040904e4", EnglishStrings}}), false, "2.3.4.5"},
      {"EnglishAfterGerman",
       VersionResource({{"040704B0", "      VALUE \"FileVersion\", \"9.9\\0\"\n"}, {"040904E4", EnglishStrings}}),
       false, "2.3.4.5"},
      {"GermanOnly", VersionResource({{"040704B0", EnglishStrings}}, "0x407, 1200"), false, ""},
      {"EnglishUnicodeOnly", VersionResource({{"040904B0", EnglishStrings}}, "0x409, 1200"), false, ""},
      {"NoFileVersion", VersionResource({{"040904E4", "      VALUE \"ProductVersion\", \"2.3\\0\"\n"}}), false, ""},
      {"EmptyFileVersion", VersionResource({{"040904E4", "      VALUE \"FileVersion\", \"\"\n"}}), false, ""},
      {"NoVersionBlock", OtherResources, true, "???"},
  };
}

class PeFixtureTest : public testing::TestWithParam<PeCase> {
 protected:
  // GoogleTest builds a new fixture for each case, so every case gets its own folder object.
  TempFolder folder;
};

TEST_P(PeFixtureTest, GivesTheFileVersionOfTheEnglishTable) {
  const PeCase& c = GetParam();
  EXPECT_EQ(FileVersionText(BuildPe(folder, c.name, c.rc, c.wholeProgram)), c.expected);
}

// Every shorter copy either lacks the block or holds all of it: nothing is read beyond the
// end (the sanitizers watch the exact-size copies).
TEST_P(PeFixtureTest, TruncatedCopiesGiveTheBlockWholeOrNotAtAll) {
  const PeCase& c = GetParam();
  const std::string exe = BuildPe(folder, c.name, c.rc, c.wholeProgram);
  const std::vector<std::uint8_t> image = Bytes(exe);
  const std::optional<VersionBlock> whole = platform::VersionBlockOfImage(image);
  ASSERT_EQ(whole.has_value(), c.expected != "???");
  // Every length for the small images; an odd step through whole programs.
  const std::size_t step = (image.size() / 16384) | 1;
  // Setting the lowest bit keeps the step odd and above zero: 10000 bytes give 0 | 1 = 1, and
  // 100000 give 6 | 1 = 7. An odd step does not stay on even offsets, so the cuts also fall inside
  // aligned fields.
  ForEachPrefix(image, step, [&](std::span<const std::uint8_t> prefix, std::size_t length) {
    const std::optional<VersionBlock> block = platform::VersionBlockOfImage(prefix);
    EXPECT_TRUE(!block || *block == *whole) << "truncated to " << length;
  });
  // These few lengths go through a real file: nothing, the two signature bytes, a bare DOS header
  // of 64 bytes, half the image, and all but its last byte.
  for (std::size_t length : {std::size_t{0}, std::size_t{2}, std::size_t{64}, image.size() / 2, image.size() - 1}) {
    WriteFile(folder / "truncated.exe",
              std::string(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length)));
    const std::string text = FileVersionText(folder / "truncated.exe");
    EXPECT_TRUE(text == "???" || text == c.expected) << text << " at " << length;
  }
}

// Bytes overwritten where the structures lie: the headers and the resource tree before
// and around the block.
TEST_P(PeFixtureTest, GarbledCopiesNeverReadOutside) {
  const PeCase& c = GetParam();
  const std::vector<std::uint8_t> image = Bytes(BuildPe(folder, c.name, c.rc, c.wholeProgram));
  std::size_t blockAt = 0, blockSize = 0;
  // Without a block both values stay 0, so the tree range below is empty and every round garbles
  // the headers.
  if (const std::optional<VersionBlock> whole = platform::VersionBlockOfImage(image)) {
    blockAt =
        static_cast<std::size_t>(std::search(image.begin(), image.end(), whole->begin(), whole->end()) - image.begin());
    blockSize = whole->size();
  }
  const std::size_t headerEnd = std::min<std::size_t>(1024, image.size());
  // The test for 512 keeps the unsigned subtraction from wrapping. A block of 300 bytes at 1000
  // gives the range from 488 up to 1300.
  const std::size_t treeAt = blockAt > 512 ? blockAt - 512 : 0, treeEnd = blockAt + blockSize;
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 random(12345);
  for (int round = 0; round < 4000; ++round) {
    const bool inTree = round % 2 && treeEnd > treeAt;
    const std::size_t from = inTree ? treeAt : 0, to = inTree ? treeEnd : headerEnd;
    std::vector<std::uint8_t> copy = image;
    // Rounds alternate between the two ranges when there is a block, so the headers get 1, 3, 5 or
    // 7 writes and the tree 2, 4, 6 or 8. Each round starts from a fresh copy, so damage does not
    // add up.
    for (int flips = 1 + round % 8; flips > 0; --flips)
      copy[from + random() % (to - from)] = static_cast<std::uint8_t>(random());
    const std::optional<VersionBlock> block = platform::VersionBlockOfImage(copy);
    // Losing the block is a valid outcome of garbling; only a block that is still found has limits
    // to keep.
    if (!block) continue;
    ASSERT_LE(block->size(), platform::MaxVersionBlockSize);
    const std::optional<std::string> text = platform::QueryVersionText(*block, FileVersionPath);
    if (text) {
      ASSERT_LE(text->size(), block->size() * 3 / 2);  // at most three bytes per UTF-16 unit
    }
  }
}

// GoogleTest builds test names from these, so each case name must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pe, PeFixtureTest, testing::ValuesIn(PeCases()),
                         [](const testing::TestParamInfo<PeCase>& info) { return std::string(info.param.name); });

TEST(FileVersionText, FilesWithoutABlockGiveQuestionMarks) {
  TempFolder folder;
  // The text starts with the signature of a DOS program, so a check of those two letters alone
  // would accept it.
  WriteFile(folder / "notes.txt", "MZ but not a program");
  WriteFile(folder / "empty", "");
  EXPECT_EQ(FileVersionText(folder / "missing.exe"), "???");
  EXPECT_EQ(FileVersionText(folder / "notes.txt"), "???");
  EXPECT_EQ(FileVersionText(folder / "empty"), "???");
  EXPECT_EQ(FileVersionText(folder.Path()), "???");
}

TEST(FileVersionText, ThisProgramCarriesTheProgramsVersion) {
  // This number belongs to the version block linked into the test program and must change with it,
  // as must the resource script in the next test.
  EXPECT_EQ(FileVersionText(platform::ProgramPath()), "1.0.1.11");
}

TEST(FileVersionText, OurBlockIsLaidOutAsTheResourceCompilerLaysItOut) {
  TempFolder folder;
  const std::string rc =
      "1 VERSIONINFO\nFILEVERSION 1,0,1,11\nPRODUCTVERSION 1,0,1,11\nFILEFLAGSMASK 0x3f\nFILEFLAGS 0\n"
      "FILEOS 0x40004\nFILETYPE 1\nFILESUBTYPE 0\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n"
      "    BLOCK \"040904E4\"\n    BEGIN\n      VALUE \"FileVersion\", \"1.0.1.11\\0\"\n    END\n  END\n"
      "  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1252\n  END\nEND\n";
  // The comparison covers the whole block byte for byte, so lengths, padding and the order of the
  // parts must agree, not just the version text.
  const std::optional<VersionBlock> compiled = platform::ReadVersionBlock(BuildPe(folder, "same", rc, false));
  const std::optional<VersionBlock> ours = platform::ReadVersionBlock(platform::ProgramPath());
  ASSERT_TRUE(compiled && ours);
  EXPECT_EQ(*ours, *compiled);
}

TEST(FileVersionText, ElfCopiesWithoutOrWithPartOfTheSection) {
  TempFolder folder;
  const std::string self = platform::ProgramPath(), stripped = folder / "stripped";
  ASSERT_EQ(RunProgram({"objcopy", "--remove-section=.fileversion", self, stripped}), 0);
  EXPECT_EQ(FileVersionText(stripped), "???");

  const std::vector<std::uint8_t> image = Bytes(self);
  const std::optional<VersionBlock> whole = platform::VersionBlockOfImage(image);
  ASSERT_TRUE(whole);
  // The step keeps the run to at most 5000 prefixes: an image of 1000000 bytes gives a step of 201
  // and 4976 lengths.
  ForEachPrefix(image, image.size() / 5000 + 1, [&](std::span<const std::uint8_t> prefix, std::size_t length) {
    const std::optional<VersionBlock> block = platform::VersionBlockOfImage(prefix);
    EXPECT_TRUE(!block || *block == *whole) << "truncated to " << length;
  });
}

TEST(QueryVersionText, CutBlocksAndLyingLengthsFindNothing) {
  const std::optional<VersionBlock> whole = platform::ReadVersionBlock(platform::ProgramPath());
  ASSERT_TRUE(whole);
  // A block one byte short must already fail, even where the cut falls in the Translation part
  // that follows a complete FileVersion string.
  ForEachPrefix(*whole, 1, [&](std::span<const std::uint8_t> cut, std::size_t length) {
    EXPECT_FALSE(platform::QueryVersionText(cut, FileVersionPath)) << "cut to " << length;
  });
  std::mt19937 random(54321);
  for (int round = 0; round < 20000; ++round) {
    VersionBlock copy = *whole;
    for (int flips = 1 + round % 4; flips > 0; --flips)
      copy[random() % copy.size()] = static_cast<std::uint8_t>(random());
    const std::optional<std::string> text = platform::QueryVersionText(copy, FileVersionPath);
    // A changed byte may leave the text readable or alter it, so its content is not checked. The
    // bound holds since two block bytes make one UTF-16 unit and that gives at most three bytes of
    // UTF-8.
    if (text) {
      ASSERT_LE(text->size(), copy.size() * 3 / 2);
    }
  }
}

}  // namespace
