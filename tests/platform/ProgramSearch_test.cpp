// The program search's rules in both path styles, on every system.
#include "platform/ProgramSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::PathStyle;
using Folders = std::vector<std::string>;

// In ":/usr/bin::" the delimiters make four entries, "", "/usr/bin", "" and "", and on POSIX each
// empty one becomes ".". An empty PATH is likewise one empty entry, hence the second "." in the
// third case. On Windows quotes around an entry are taken off first, so an entry of just two
// quotes is empty and dropped.
TEST(ProgramSearch, OrderIsOwnFolderCurrentFolderSystemFoldersThenThePath) {
  const struct {
    PathStyle style;
    // No value means the own folder is unknown and adds nothing to the order; an empty string is a
    // real folder on POSIX, the root.
    std::optional<std::string> own;
    std::string current;
    Folders system;
    std::string path;
    Folders expected;
  } cases[] = {
      {PathStyle::kPosix, "/opt/q/bin", ".", {}, "/usr/bin:/bin", {"/opt/q/bin", ".", "/usr/bin", "/bin"}},
      // An empty entry of PATH is the current folder; a program in the root has "" as its folder.
      {PathStyle::kPosix, "", ".", {}, ":/usr/bin::", {"", ".", ".", "/usr/bin", ".", "."}},
      {PathStyle::kPosix, std::nullopt, ".", {}, "", {".", "."}},
      {PathStyle::kWindows,
       "C:\\Q",
       "D:\\Work",
       {"C:\\Windows\\system32", "C:\\Windows\\System", "C:\\Windows"},
       "C:\\Tools;\"C:\\Program Files\\WiX\";;D:\\bin;",
       {"C:\\Q", "D:\\Work", "C:\\Windows\\system32", "C:\\Windows\\System", "C:\\Windows", "C:\\Tools",
        "C:\\Program Files\\WiX", "D:\\bin"}},
      // Windows leaves out every empty folder: an unknown current folder, a missing system folder.
      {PathStyle::kWindows, std::nullopt, "", {"", "C:\\Windows"}, "", {"C:\\Windows"}},
      {PathStyle::kWindows, "C:", "C:\\", {}, "\"\"", {"C:", "C:\\"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::ProgramSearchOrder(c.own, c.current, c.system, c.path, c.style), c.expected) << c.path;
}

// POSIX tries the name as given, then without a final ".exe" in any case, unless nothing would
// remain. Windows adds ".exe" only when the last part of the name has no extension: the dot in
// "v1.2\tallow" belongs to the folder and doesn't count. A drive such as "C:" names a folder on
// Windows, but is part of a plain name on POSIX.
TEST(ProgramSearch, FileNamesAndFoldersFollowTheStyle) {
  const struct {
    PathStyle style;
    std::string name;
    Folders names;
    bool namesAFolder;
  } names[] = {
      {PathStyle::kPosix, "tallow", {"tallow"}, false},
      {PathStyle::kPosix, "tallow.exe", {"tallow.exe", "tallow"}, false},
      {PathStyle::kPosix, "tallow.EXE", {"tallow.EXE", "tallow"}, false},
      {PathStyle::kPosix, ".exe", {".exe"}, false},
      {PathStyle::kPosix, "bin/tallow", {"bin/tallow"}, true},
      {PathStyle::kPosix, "C:tallow", {"C:tallow"}, false},
      {PathStyle::kPosix, "a\\tallow", {"a\\tallow"}, false},
      {PathStyle::kWindows, "tallow", {"tallow.exe"}, false},
      {PathStyle::kWindows, "tallow.exe", {"tallow.exe"}, false},
      {PathStyle::kWindows, "tallow.cmd", {"tallow.cmd"}, false},
      {PathStyle::kWindows, "C:tallow", {"C:tallow.exe"}, true},
      {PathStyle::kWindows, "..\\tallow", {"..\\tallow.exe"}, true},
      {PathStyle::kWindows, "bin/tallow", {"bin/tallow.exe"}, true},
      {PathStyle::kWindows, "v1.2\\tallow", {"v1.2\\tallow.exe"}, true},
  };
  for (const auto& c : names) {
    EXPECT_EQ(platform::ProgramFileNames(c.name, c.style), c.names) << c.name;
    EXPECT_EQ(platform::NamesAFolder(c.name, c.style), c.namesAFolder) << c.name;
  }
  const struct {
    PathStyle style;
    std::string folder, expected;
  } joins[] = {
      {PathStyle::kPosix, "/usr/bin", "/usr/bin/sh"},
      {PathStyle::kPosix, "/usr/bin/", "/usr/bin//sh"},
      {PathStyle::kPosix, "", "/sh"},
      {PathStyle::kWindows, "C:\\Tools", "C:\\Tools\\sh"},
      {PathStyle::kWindows, "C:\\Tools\\", "C:\\Tools\\sh"},
      {PathStyle::kWindows, "C:/Tools/", "C:/Tools/sh"},
      {PathStyle::kWindows, "C:", "C:sh"},
  };
  // POSIX puts in a "/" every time, which turns the root's "" into "/sh" and does no harm when
  // doubled. Windows adds a backslash only where no delimiter ends the folder, and none after
  // "C:", since "C:sh" lies in that drive's current folder while "C:\sh" would lie in its root.
  for (const auto& c : joins) EXPECT_EQ(platform::ProgramInFolder(c.folder, "sh", c.style), c.expected) << c.folder;
}

}  // namespace
