#include "platform/Guid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(Guid, IsRandomVersionFourWithTheStandardVariant) {
  const platform::Guid a = platform::NewGuid(), b = platform::NewGuid();
  EXPECT_EQ(a.Data3 >> 12, 4);
  EXPECT_EQ(a.Data4[0] >> 6, 2);
  EXPECT_FALSE(a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3);
}

// Many GUIDs, on two threads at once: the random bytes are taken a block at a time per
// thread, so a block handed out twice or shared by the threads would repeat GUIDs.
TEST(Guid, ManyOnTwoThreadsAreAllDistinct) {
  constexpr int perThread = 1000;  // several blocks each
  std::vector<platform::Guid> first(perThread), second(perThread);
  std::thread other([&] {
    for (platform::Guid& g : second) g = platform::NewGuid();
  });
  for (platform::Guid& g : first) g = platform::NewGuid();
  other.join();
  std::set<std::string> seen;
  for (const auto* list : {&first, &second})
    for (const platform::Guid& g : *list) {
      std::string bytes(sizeof g, '\0');
      std::memcpy(bytes.data(), &g, sizeof g);
      EXPECT_TRUE(seen.insert(bytes).second);
      EXPECT_EQ(g.Data3 >> 12, 4);
    }
  EXPECT_EQ(seen.size(), 2u * perThread);
}

}  // namespace
