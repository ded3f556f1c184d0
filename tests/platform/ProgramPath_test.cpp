#include "platform/ProgramPath.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Guid.h"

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

TEST(Guid, IsRandomVersionFourWithTheStandardVariant) {
  const platform::Guid a = platform::NewGuid(), b = platform::NewGuid();
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] >> 6, 2);
  EXPECT_FALSE(a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3);
}

}  // namespace
