#include "app/harvest/HarvestRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/harvest/GuidEx.h"
#include "tests/common/WixSupport.h"
#include "tests/platform/TempFolder.h"

namespace {

using testing_support::GuidPattern;
using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(ProjectWorkingFolder, KeepsTheDelimiterOnlyWhereItIsTheFolder) {
  EXPECT_EQ(ProjectWorkingFolder("/home/u/Wix/Product.wxs"), "/home/u/Wix");
  EXPECT_EQ(ProjectWorkingFolder("/Product.wxs"), "/");
  EXPECT_EQ(ProjectWorkingFolder("a//Product.wxs"), "a//");
  EXPECT_EQ(ProjectWorkingFolder("Product.wxs"), "");
  EXPECT_EQ(ProjectWorkingFolder(""), "");
}

TEST(ProjectFolder, EndsInTheDelimiterAndIsTrimmed) {
  EXPECT_EQ(ProjectFolder("/home/u/Wix/Product.wxs"), "/home/u/Wix/");
  EXPECT_EQ(ProjectFolder(" \t/home/u/Wix/Product.wxs"), "/home/u/Wix/");
  EXPECT_EQ(ProjectFolder("/Product.wxs"), "/");
  EXPECT_EQ(ProjectFolder("Product.wxs"), "/");
  EXPECT_EQ(ProjectFolder(""), "/");
}

TEST(FolderBaseName, IsTheLastPartWithoutExtension) {
  EXPECT_EQ(FolderBaseName("/src/Foo"), "Foo");
  EXPECT_EQ(FolderBaseName("/src/Foo.Bar"), "Foo");
  EXPECT_EQ(FolderBaseName("/src/a.b.c"), "a.b");
  EXPECT_EQ(FolderBaseName("/src/Foo/"), "");
  EXPECT_EQ(FolderBaseName("Foo"), "Foo");
  EXPECT_EQ(FolderBaseName("/src/Program Files"), "Program Files");
}

TEST(HarvestCommand, ReplacesThePlaceholderAndCutsBeforeTheRedirection) {
  EXPECT_EQ(HarvestCommand(DefaultTallowTemplate, "/src/Foo"), "tallow.exe -nologo -d /src/Foo ");
  EXPECT_EQ(HarvestCommand("t -d \"[each_above_path]\" -o [each_above_path]", "/a b"), "t -d \"/a b\" -o /a b");
  EXPECT_EQ(HarvestCommand("t -d [each_above_path]", "/src/Foo"), "t -d /src/Foo");
  EXPECT_EQ(HarvestCommand("> t [each_above_path] > x", "/src/Foo"), "> t /src/Foo > x");
  EXPECT_EQ(HarvestCommand("t [EACH_ABOVE_PATH]", "/src/Foo"), "t [EACH_ABOVE_PATH]");
  EXPECT_EQ(HarvestCommand("", "/src/Foo"), "");
}

TEST(FragmentPath, IsTheProjectFolderPrefixAndBaseName) {
  EXPECT_EQ(FragmentPath("/home/u/Wix/Product.wxs", "fragment_", "Foo"), "/home/u/Wix/fragment_Foo.wxs");
  EXPECT_EQ(FragmentPath("/home/u/Wix/Product.wxs", "fragment_", ""), "/home/u/Wix/fragment_.wxs");
  EXPECT_EQ(FragmentPath("", "f_", "Foo"), "/f_Foo.wxs");
}

TEST(HarvestCommands, GrowByOneFileNamePerFragment) {
  THarvestCommands commands;
  commands.Start(true);
  commands.AddFragment("/home/u/Wix/fragment_Foo.wxs");
  commands.AddFragment("/home/u/Wix/fragment_Bar.wxs");
  EXPECT_EQ(commands.CandleCommand, "candle.exe UI.wxs fragment_Foo.wxs fragment_Bar.wxs ");
  EXPECT_EQ(commands.LightCommand, "light.exe -out Install.msi UI.wixobj fragment_Foo.wixobj fragment_Bar.wixobj ");
  commands.Start(false);
  EXPECT_EQ(commands.CandleCommand, "candle.exe ");
  EXPECT_EQ(commands.LightCommand, "light.exe -out Install.msi ");
}

TEST(HarvestCommands, QuoteFileNamesThatACommandPromptWouldSplit) {
  for (const char c : std::string(" &()[]{}^=;!'+,`~")) {
    THarvestCommands commands;
    commands.Start(false);
    const std::string name = std::string("f_a") + c + "b";
    commands.AddFragment("/w/" + name + ".wxs");
    EXPECT_EQ(commands.CandleCommand, "candle.exe \"" + name + ".wxs\" ") << c;
    EXPECT_EQ(commands.LightCommand, "light.exe -out Install.msi \"" + name + ".wixobj\" ") << c;
  }
  THarvestCommands plain;
  plain.Start(false);
  plain.AddFragment("/w/f_a-b.c.wxs");
  EXPECT_EQ(plain.CandleCommand, "candle.exe f_a-b.c.wxs ");
  EXPECT_EQ(plain.LightCommand, "light.exe -out Install.msi f_a-b.c.wixobj ");
}

TEST(SummaryLines, ListTheReferencesThenTheBatch) {
  THarvestCommands commands;
  commands.Start(true);
  commands.AddFragment("/home/u/Wix/fragment_Foo.wxs");
  commands.AddFragment("/home/u/Wix/fragment_Bar.wxs");
  const std::vector<std::string> refs = {"      <ComponentRef Id=\"Foo_component0\" />",
                                         "      <ComponentRef Id=\"Bar_component0\" />"};
  const std::vector<std::string> expected = {
      "<!-- Add these Component definitions to your Wix Project in the Features sections... ",
      refs[0],
      refs[1],
      "-->",
      " ",
      "<!-- Your new Candle/Light command batch should include -->",
      "<!--",
      "path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset",
      " ",
      "cd /home/u/Wix/",
      " ",
      "candle.exe UI.wxs fragment_Foo.wxs fragment_Bar.wxs  ProductInstall.wxs",
      " ",
      "light.exe -out Install.msi UI.wixobj fragment_Foo.wixobj fragment_Bar.wixobj  ProductInstall.wixobj",
      "-->"};
  EXPECT_EQ(SummaryLines(refs, commands, "/home/u/Wix/ProductInstall.wxs"), expected);
}

TEST(SummaryLines, WithoutFragmentsHoldTheFixedPartsOnly) {
  THarvestCommands commands;
  commands.Start(false);
  const std::vector<std::string> lines = SummaryLines({}, commands, " /w/My Product.wxs");
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[1], "-->");
  EXPECT_EQ(lines[7], "cd  /w/");
  EXPECT_EQ(lines[9], "candle.exe  \"My Product.wxs\"");
  EXPECT_EQ(lines[11], "light.exe -out Install.msi  \"My Product.wixobj\"");
}

TEST(CompletionMessage, GivesTheCount) {
  EXPECT_EQ(CompletionMessage(7),
            "The \"Quarnel Tallow\" process has completed with 7 Components discovered.\r\n"
            "Review the bottom memo field for any Components you need to add to your Project.\r\n"
            "The commands to build a batch file to regenerate the project are below the Components List.\r\n"
            "You can run this process again and again, but remember your GUIDs will update each time.");
}

TEST(FragmentClaims, RefuseASecondFolderForTheSameFile) {
  TFragmentClaims claims;
  claims.Claim("/w/fragment_Foo.wxs", "/a/Foo");
  claims.Claim("/w/fragment_Bar.wxs", "/a/Bar");
  try {
    claims.Claim("/w/fragment_Foo.wxs", "/b/Foo.1");
    FAIL() << "no clash reported";
  } catch (const EFragmentClash& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("\"/w/fragment_Foo.wxs\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"/a/Foo\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"/b/Foo.1\""), std::string::npos) << message;
  }
  claims.Clear();
  EXPECT_NO_THROW(claims.Claim("/w/fragment_Foo.wxs", "/b/Foo.1"));
}

TEST(FragmentClaims, SeeAnotherNameOfTheSameFile) {
  TempFolder folder;
  WriteFile(folder / "fragment_Foo.wxs", "written");
  TFragmentClaims claims;
  claims.Claim(folder / "fragment_Foo.wxs", "/a/Foo");
  EXPECT_THROW(claims.Claim(folder.Path() + "/./fragment_Foo.wxs", "/b/Foo"), EFragmentClash);
}

TEST(GuidEx, TextIsTheRegistryForm) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string text = NewGuidText();
    EXPECT_TRUE(std::regex_match(text, GuidPattern)) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(GuidEx, TextShowsEveryField) {
  platform::Guid guid;
  guid.Data1 = 0x0123ABCD;
  guid.Data2 = 0x00EF;
  guid.Data3 = 0x4A5B;
  const std::uint8_t tail[8] = {0x8C, 0x0D, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB};
  std::copy(std::begin(tail), std::end(tail), guid.Data4);
  EXPECT_EQ(TGuidEx::GuidToText(guid), "{0123ABCD-00EF-4A5B-8C0D-0123456789AB}");
}

}  // namespace
