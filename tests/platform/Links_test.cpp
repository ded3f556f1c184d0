// The rules of a link that leads back up, in both path styles, on every system.
#include "platform/Links.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::LinkPlace;
using platform::PathStyle;

TEST(LinkRules, PlaceOfALinkDropsTrailingDelimitersButARootsAndSplitsAtTheStylesDelimiters) {
  const struct {
    PathStyle style;
    std::string path;
    LinkPlace expected;
  } cases[] = {
      {PathStyle::kPosix, "/p/Src/Up/", {"/p/Src/Up", "/p/Src/"}},
      {PathStyle::kPosix, "Up//", {"Up", "."}},
      {PathStyle::kPosix, "/", {"/", "/"}},
      {PathStyle::kPosix, "Src\\Up\\", {"Src\\Up\\", "."}},  // a backslash is part of a name
      {PathStyle::kWindows, "C:\\p\\Src\\Up\\", {"C:\\p\\Src\\Up", "C:\\p\\Src\\"}},
      {PathStyle::kWindows, "C:\\p/Src/Up/", {"C:\\p/Src/Up", "C:\\p/Src/"}},
      {PathStyle::kWindows, "C:Up", {"C:Up", "C:"}},
      {PathStyle::kWindows, "C:\\", {"C:\\", "C:\\"}},
      {PathStyle::kWindows, "Up", {"Up", "."}},
  };
  for (const auto& c : cases) {
    const LinkPlace place = platform::PlaceOfLink(c.path, c.style);
    EXPECT_EQ(place.link, c.expected.link) << c.path;
    EXPECT_EQ(place.folder, c.expected.folder) << c.path;
  }
}

TEST(LinkRules, TargetLeadsUpWhenItIsTheParentOrAFolderAboveIt) {
  const struct {
    PathStyle style;
    std::string target, parent;
    bool up;
  } cases[] = {
      {PathStyle::kPosix, "/p/Src", "/p/Src", true},
      {PathStyle::kPosix, "/p", "/p/Src", true},
      {PathStyle::kPosix, "/", "/p/Src", true},
      {PathStyle::kPosix, "/", "/", true},
      {PathStyle::kPosix, "/p/S", "/p/Src", false},  // a name that begins the same
      {PathStyle::kPosix, "/p/Src/A", "/p/Src", false},
      {PathStyle::kPosix, "/P", "/p/Src", false},    // case counts
      {PathStyle::kPosix, "../p", "/p/Src", false},  // the own text of a link that leads nowhere
      {PathStyle::kPosix, "/p", "", false},
      {PathStyle::kWindows, "C:\\P", "c:\\p\\Src", true},  // case does not count
      {PathStyle::kWindows, "C:\\", "C:\\p\\Src", true},
      {PathStyle::kWindows, "C:\\", "C:\\", true},
      {PathStyle::kWindows, "\\\\Server\\Share", "\\\\server\\share\\Src", true},
      {PathStyle::kWindows, "C:\\p\\S", "C:\\p\\Src", false},
      {PathStyle::kWindows, "C:\\p\\Src\\A", "C:\\p\\Src", false},
      {PathStyle::kWindows, "D:\\", "C:\\p", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::IsAtOrAbove(c.target, c.parent, c.style), c.up) << c.target << " over " << c.parent;
}

}  // namespace
