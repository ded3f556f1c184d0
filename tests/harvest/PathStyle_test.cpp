// The path rules of the harvest in both styles, on every system: Windows paths split at
// the backslash and the drive's colon, POSIX paths at the slash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/Names.h"
#include "harvest/TallowLine.h"

namespace {

using platform::PathStyle;
constexpr PathStyle Posix = PathStyle::kPosix, Windows = PathStyle::kWindows;

struct NameCase {
  PathStyle style;
  std::string (*rule)(std::string_view, PathStyle);
  const char* path;
  const char* expected;
};

std::string WorkingFolder(std::string_view path, PathStyle style) { return ProjectWorkingFolder(path, style); }
std::string Folder(std::string_view path, PathStyle style) { return ProjectFolder(path, style); }
std::string BaseName(std::string_view path, PathStyle style) { return FolderBaseName(path, style); }
std::string WholeName(std::string_view path, PathStyle style) { return FolderWholeName(path, style); }
std::string Fragment(std::string_view path, PathStyle style) { return FragmentPath(path, "fragment_", "Foo", style); }

TEST(PathStyle, FolderNamesAndFragmentPathsFollowTheStylesDelimiters) {
  const NameCase cases[] = {
      // The working folder keeps the delimiter only where it is the folder.
      {Posix, WorkingFolder, "/home/u/Wix/Product.wxs", "/home/u/Wix"},
      {Posix, WorkingFolder, "/Product.wxs", "/"},
      {Posix, WorkingFolder, "a//Product.wxs", "a//"},
      {Posix, WorkingFolder, "Product.wxs", ""},
      {Posix, WorkingFolder, "", ""},
      {Posix, WorkingFolder, "C:\\Wix\\Product.wxs", ""},
      {Windows, WorkingFolder, "C:\\Company\\Wix\\Product.wxs", "C:\\Company\\Wix"},
      {Windows, WorkingFolder, "C:\\Product.wxs", "C:\\"},
      {Windows, WorkingFolder, "C:Product.wxs", "C:"},
      {Windows, WorkingFolder, "\\\\server\\share\\Product.wxs", "\\\\server\\share"},
      {Windows, WorkingFolder, "/home/u/Product.wxs", ""},
      // The project folder ends in the delimiter and is trimmed.
      {Posix, Folder, "/home/u/Wix/Product.wxs", "/home/u/Wix/"},
      {Posix, Folder, " \t/home/u/Wix/Product.wxs", "/home/u/Wix/"},
      {Posix, Folder, "/Product.wxs", "/"},
      {Posix, Folder, "Product.wxs", "/"},
      {Posix, Folder, "", "/"},
      {Windows, Folder, "C:\\Company\\Wix\\Product.wxs", "C:\\Company\\Wix\\"},
      {Windows, Folder, " C:\\Wix\\Product.wxs", "C:\\Wix\\"},
      {Windows, Folder, "C:Product.wxs", "C:\\"},
      {Windows, Folder, "", "\\"},
      // The base name is the last part without its extension; the whole name keeps it.
      {Posix, BaseName, "/src/Foo", "Foo"},
      {Posix, BaseName, "/src/Foo.Bar", "Foo"},
      {Posix, BaseName, "/src/a.b.c", "a.b"},
      {Posix, BaseName, "/src/Foo/", ""},
      {Posix, BaseName, "Foo", "Foo"},
      {Posix, BaseName, "/src/Program Files", "Program Files"},
      {Windows, BaseName, "C:\\Wix\\Src\\Foo.Bar", "Foo"},
      {Windows, BaseName, "C:\\Wix\\Src\\Program Files", "Program Files"},
      {Windows, BaseName, "C:Foo.Bar", "Foo"},
      {Posix, WholeName, "/src/libglib2.0-bin", "libglib2.0-bin"},
      {Posix, WholeName, "/src/Microsoft.VC90.CRT", "Microsoft.VC90.CRT"},
      {Posix, WholeName, "/src/Foo/", ""},
      {Posix, WholeName, "1.0", "1.0"},
      {Windows, WholeName, "C:\\src\\Microsoft.NET", "Microsoft.NET"},
      // The fragment path: the project folder, the prefix, the base name and ".wxs".
      {Posix, Fragment, "/home/u/Wix/Product.wxs", "/home/u/Wix/fragment_Foo.wxs"},
      {Posix, Fragment, "", "/fragment_Foo.wxs"},
      {Windows, Fragment, "C:\\Company\\Wix\\Product.wxs", "C:\\Company\\Wix\\fragment_Foo.wxs"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(c.rule(c.path, c.style), c.expected) << (c.style == Windows ? "Windows " : "POSIX ") << c.path;
  EXPECT_EQ(FragmentPath("/home/u/Wix/Product.wxs", "fragment_", "", Posix), "/home/u/Wix/fragment_.wxs");
}

// The project folder taken out of the sources: a Windows one in any case of A-Z, leaving
// relative sources with backslashes; a POSIX one exactly, but never the lone "/".
TEST(PathStyle, RewritingTakesTheProjectFolderOutOfTheSources) {
  std::vector<std::string> refs;
  const auto guid = [] { return std::string("{GUID}"); };
  TLineChoices windows;
  windows.Style = Windows;
  EXPECT_EQ(RewriteTallowLine("<File Id=\"file0\" Name=\"a.dll\" Source=\"C:\\Company\\Wix\\Src\\Foo\\a.dll\" />",
                              "C:\\Company\\Wix\\Product.wxs", "Foo", guid, refs, windows),
            "<File Id=\"Foo_file0\" Name=\"a.dll\" Source=\"Src\\Foo\\a.dll\" />");
  EXPECT_EQ(RewriteTallowLine("<File Id=\"file1\" Name=\"b.dll\" Source=\"c:\\COMPANY\\wix\\Src\\Foo\\b.dll\" />",
                              "C:\\Company\\Wix\\Product.wxs", "Foo", guid, refs, windows),
            "<File Id=\"Foo_file1\" Name=\"b.dll\" Source=\"Src\\Foo\\b.dll\" />");
  EXPECT_EQ(RewriteTallowLine("<Directory Id=\"directory0\" Name=\"R&amp;D\">", "C:\\Wix\\Product.wxs", "R&D", guid,
                              refs, windows),
            "<Directory Id=\"R_D_directory0\" Name=\"R&amp;D\">");
  TLineChoices posix;
  posix.Style = Posix;
  EXPECT_EQ(RewriteTallowLine("<File Id=\"file2\" Source=\"/home/u/Wix/Src/Foo/c.dll\" />", "/home/u/Wix/Product.wxs",
                              "Foo", guid, refs, posix),
            "<File Id=\"Foo_file2\" Source=\"Src/Foo/c.dll\" />");
  EXPECT_EQ(RewriteTallowLine("<File Id=\"file3\" Source=\"/src/d.dll\" />", "/Product.wxs", "Foo", guid, refs, posix),
            "<File Id=\"Foo_file3\" Source=\"/src/d.dll\" />");
  // The same project text in the other style is another folder.
  EXPECT_EQ(RewriteTallowLine("<File Id=\"file4\" Source=\"C:\\Wix\\e.dll\" />", "C:\\Wix\\Product.wxs", "Foo", guid,
                              refs, posix),
            "<File Id=\"Foo_file4\" Source=\"C:\\Wix\\e.dll\" />");
}

}  // namespace
