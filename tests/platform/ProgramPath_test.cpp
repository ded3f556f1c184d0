/*
 * Checks that the program finds its own executable as a full path, with the drive on Windows and
 * the exact build location elsewhere.
 */
#include "platform/ProgramPath.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProgramPath, IsTheFullPathOfThisProgram) {
  const std::string path = platform::ProgramPath();
#ifdef _WIN32
  EXPECT_TRUE(path.size() > 3 && path[1] == ':' && path[2] == '\\') << path;
  EXPECT_TRUE(path.ends_with("\\platform_tests.exe")) << path;
#else
  EXPECT_EQ(path, QUARNEL_BIN_DIR "/platform_tests");
#endif
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

}  // namespace
