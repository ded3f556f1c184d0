#include "platform/Guid.h"

#include <gtest/gtest.h>

namespace {

TEST(Guid, IsRandomVersionFourWithTheStandardVariant) {
  const platform::Guid a = platform::NewGuid(), b = platform::NewGuid();
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] >> 6, 2);
  EXPECT_FALSE(a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3);
}

}  // namespace
