// File access by the program's text: names in any script reach their files on every system.
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/common/TempFolder.h"

#ifdef _WIN32
#include "platform/windows/Text.h"
#else
#include <sys/stat.h>
#endif

namespace {

using platform::PathKind;
using testing_support::TempFolder;

TEST(Files, KindsReadsAndIdentitiesFollowNamesInAnyScript) {
  TempFolder temp;
  const std::string folder = temp / "Données 日本語";
  const std::string file = folder + platform::PathDelim + "€uro 😀.txt";
  std::filesystem::create_directories(platform::NativePath(folder));
  testing_support::WriteFile(file, "contents\r\n\x80");
  EXPECT_EQ(platform::PathText(platform::NativePath(file)), file);
  EXPECT_EQ(platform::KindOfPath(folder), PathKind::kFolder);
  EXPECT_EQ(platform::KindOfPath(file), PathKind::kFile);
  EXPECT_EQ(platform::KindOfPath(folder + platform::PathDelim + "Ελληνικά"), PathKind::kNone);
  EXPECT_TRUE(platform::IsFolder(folder));
  EXPECT_FALSE(platform::IsRegularFile(folder));

  std::string bytes;
  EXPECT_FALSE(platform::ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "contents\r\n\x80");
  EXPECT_TRUE(platform::ReadWholeFile(folder, bytes));  // a folder is no file to read
  EXPECT_TRUE(platform::ReadWholeFile(file + ".missing", bytes));

  // The same file by another name of it; different files, and a missing one, are not.
  const std::string other = temp / "other.txt";
  testing_support::WriteFile(other, "x");
  const std::string sameByDots = folder + platform::PathDelim + "." + platform::PathDelim + "€uro 😀.txt";
  EXPECT_TRUE(platform::IsSameExistingFile(file, sameByDots));
  EXPECT_FALSE(platform::IsSameExistingFile(file, other));
  EXPECT_FALSE(platform::IsSameExistingFile(file + ".missing", file + ".missing"));
}

// The read-only attribute keeps a file from being replaced on Windows; POSIX has none (the
// folder's permissions decide there), so a file without write permission has none either.
TEST(Files, ReadOnlyAttribute) {
  TempFolder temp;
  const std::string file = temp / "frägment.wxs";
  testing_support::WriteFile(file, "x");
  EXPECT_FALSE(platform::HasReadOnlyAttribute(file));
#ifdef _WIN32
  const std::wstring wide = platform::windows::Wide(file);
  ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(platform::HasReadOnlyAttribute(file));
  ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_FALSE(platform::HasReadOnlyAttribute(file));
#endif
  EXPECT_FALSE(platform::HasReadOnlyAttribute(temp.Path()));  // a folder's attribute means nothing here
  EXPECT_FALSE(platform::HasReadOnlyAttribute(temp / "missing"));
}

}  // namespace
