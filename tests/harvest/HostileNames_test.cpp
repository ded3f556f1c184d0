// Folder and file names that hold what command lines and XML give a meaning to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harvest/HarvestRun.h"
#include "harvest/StatableText.h"
#include "harvest/Xml.h"
#include "platform/ConsoleRunner.h"
#include "support/CalcWorkUnit.h"
#include "tests/common/TempFolder.h"

namespace {

using platform::SplitCommandLine;

// The cut is looked for in the template before the folder goes in, so a ">" in the folder's name
// survives. The default template's own redirection goes and the blank before it stays, which is
// why the expected text ends in a blank.
TEST(HarvestCommand, CutsAtTheTemplatesRedirectionNotAtTheFolders) {
  EXPECT_EQ(HarvestCommand(DefaultTallowTemplate, "/src/ab>zz"), "tallow.exe -nologo -d /src/ab>zz ");
  // A folder that ends in ">" just before the template's closing quote is not taken for a
  // redirection either.
  EXPECT_EQ(HarvestCommand("t -d \"[each_above_path]\"", "/src/>"), "t -d \"/src/>\"");
  // A template that opens with ">" is kept whole, its later "> x" included, and the folder's own
  // ">" stays as well.
  EXPECT_EQ(HarvestCommand("> t [each_above_path] > x", "/a>b"), "> t /a>b > x");
}

// The arguments a template gives a plain folder, with that folder's text replaced by the
// folder's own in every argument.
std::vector<std::string> ArgumentsMeant(std::string_view commandTemplate, const std::string& folder) {
  const std::string plain = "PLAINFOLDER";
  std::vector<std::string> args = SplitCommandLine(HarvestCommand(commandTemplate, plain));
  // The replacement runs after the split, so the folder's quotes and backslashes are not parsed.
  // Where the placeholder stands twice in one argument, both copies are replaced:
  // PLAINFOLDERPLAINFOLDER becomes the folder written twice.
  for (std::string& arg : args) arg = ReplaceAll(arg, plain, folder);
  return args;
}

// The expected arguments come from splitting first and inserting the folder afterwards; the real
// ones from inserting first and splitting afterwards. They agree only if HarvestCommand escapes
// the folder for the exact spot it lands in: quoted or not, after backslashes, before a quote.
TEST(HarvestCommand, FolderReachesTheHarvesterAsItStands) {
  // The order counts: the loop over folders with blanks picks entries 1, 2 and 5 by index, those
  // whose placeholder lies wholly within quotes. A new template belongs at the end, or those
  // indices must move with it.
  const std::vector<std::string> templates = {
      "t -d [each_above_path]",
      std::string(QuotedTallowTemplate),
      "t -d \"[each_above_path]\\\"x\"",
      "t -d \\[each_above_path]",
      "t -d \\\\[each_above_path]\\\\",
      "t -d \"pre [each_above_path] post\"",
      "t [each_above_path][each_above_path]",
      "t \"[each_above_path]\"\\\"[each_above_path]\"",
  };
  // None of these holds a blank, because a blank outside quotes splits the argument and the two
  // sides would then differ. They stress runs of backslashes at the end or before a quote, where
  // the splitting rules change a backslash's meaning.
  const std::vector<std::string> folders = {
      "/s/ab>zz", "/s/x\"y", "/s/a\\\"b", "/s/a\\", "/s/a\\\\",  "\"",      "\\\"",       "\\\\\"\\",
      "-nologo",  "$(rm)x",  "/s/;|&%",   "\"\"",   "C:\\Src\\", "a\\\\\\", "\"\\\"\\\\", "\\",
  };
  for (const std::string& commandTemplate : templates)
    for (const std::string& folder : folders)
      EXPECT_EQ(SplitCommandLine(HarvestCommand(commandTemplate, folder)), ArgumentsMeant(commandTemplate, folder))
          << commandTemplate << " with " << folder << " gives " << HarvestCommand(commandTemplate, folder);
  // Within the template's quotes, blanks stay in the one argument too.
  for (const std::string folder : {"/s/x\" \"-nologo", "/s/a b\\", "/s/\ta\\\" b"})
    for (const std::string& commandTemplate : {templates[1], templates[2], templates[5]})
      EXPECT_EQ(SplitCommandLine(HarvestCommand(commandTemplate, folder)), ArgumentsMeant(commandTemplate, folder))
          << commandTemplate << " with " << folder;
}

TEST(HarvestCommand, BlanksOutsideTheTemplatesQuotesSplitTheFolderAndQuotesStayText) {
  // Unquoted, the blank between the two quotes ends the argument, but the quotes are escaped and
  // so come out as text: /s/x" and "-nologo are two arguments, and the second does not become a
  // plain -nologo switch.
  EXPECT_EQ(SplitCommandLine(HarvestCommand(DefaultTallowTemplate, "/s/x\" \"-nologo")),
            (std::vector<std::string>{"tallow.exe", "-nologo", "-d", "/s/x\"", "\"-nologo"}));
  EXPECT_EQ(SplitCommandLine(HarvestCommand(QuotedTallowTemplate, "/s/x\" \"-nologo")),
            (std::vector<std::string>{"tallow.exe", "-nologo", "-d", "/s/x\" \"-nologo"}));
  // The folder's last backslash is doubled because the template's closing quote follows it; the
  // splitter reads the pair as one backslash and the quote as the end. The backslash after "C:"
  // has no quote after it and stays single.
  EXPECT_EQ(HarvestCommand(QuotedTallowTemplate, "C:\\Src\\"), "tallow.exe -nologo -d \"C:\\Src\\\\\"");
}

// The result is a byte offset, not a character count, and npos means that the whole text can be
// stated. For a broken sequence it is the offset of the lead byte, not of the byte that breaks it:
// "ab" and a lone C3 gives 2, as does C3 followed by "(".
TEST(UnstatableAt, FindsBytesAFragmentCannotHold) {
  struct Case {
    std::string text;
    std::size_t at;
  } cases[] = {
      {"plain <File Name=\"a&amp;b.txt\" />", std::string::npos},
      {"tab\tLF\nCR\r and DEL\x7f", std::string::npos},
      {"\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xEF\xBF\xBD", std::string::npos},
      {"a\x01z", 1},
      {"\x1f", 0},
      {"ab\xFF", 2},
      {"ab\xC3", 2},             // cut short
      {"ab\xC3(", 2},            // no continuation byte
      {"\xC0\xAF", 0},           // overlong
      {"x\xED\xA0\x80", 1},      // a surrogate
      {"x\xEF\xBF\xBE", 1},      // U+FFFE
      {"x\xEF\xBF\xBF", 1},      // U+FFFF
      {"x\xF4\x90\x80\x80", 1},  // beyond U+10FFFF
  };
  // The text goes through PrintableText because a failure message would otherwise send the raw
  // control and stray bytes to the terminal.
  for (const Case& c : cases) EXPECT_EQ(UnstatableAt(c.text), c.at) << PrintableText(c.text);
}

// This is stricter than UnstatableAt: a tab and DEL may stand in a fragment, yet they are escaped
// here because the text is meant for a terminal or a message. Well-formed letters beyond ASCII
// pass unchanged.
TEST(PrintableText, EscapesControlsAndStrayBytesOnly) {
  EXPECT_EQ(PrintableText("/src/a\x01z"), "/src/a\\x01z");
  EXPECT_EQ(PrintableText("bad\xff\xfe name"), "bad\\xff\\xfe name");
  EXPECT_EQ(PrintableText("\x1b[31mred\t\x7f"), "\\x1b[31mred\\x09\\x7f");
  // C2 9B is valid UTF-8 for a control character (U+009B), so both of its bytes are escaped. The
  // literal is broken in two because a hex escape takes every hex digit after it: "\x9BC1" in one
  // piece would read as a single, too large value.
  EXPECT_EQ(PrintableText("\xC2\x9B"
                          "C1 and \xC3\xA9 \xE4\xB8\xAD"),
            "\\xc2\\x9bC1 and \xC3\xA9 \xE4\xB8\xAD");
}

TEST(XmlUnescaped, UndoesTheHarvestersEscaping) {
  // Text that already looks escaped must survive too: "&amp;" has its ampersand escaped again, and
  // "a!!(b" gains one bang on the way out and loses one on the way back.
  for (const std::string text : {"a&b<c>d\"e'f", "$(env.PATH)$$x$", "tab\tLF\nCR\r", "\xC3\xA9\xE4\xB8\xAD", "&amp;",
                                 "plain", "!(loc.Bar).txt", "a!!(b", "!(", "x!", "!y!(z)!"})
    EXPECT_EQ(XmlUnescaped(XmlEscaped(text)), text);
  // Decimal and lower-case "x" references are decoded. A capital "X", an unknown name, bad digits
  // and a lone ampersand are left as they stand instead of being dropped.
  EXPECT_EQ(XmlUnescaped("&#65;&#x42;&#X43;&bogus;&#xZZ;&"), "AB&#X43;&bogus;&#xZZ;&");
}

// The linker reads "!(loc.X)", "!(wix.X)" and "!(bind.X)" as its variables: "!(" is written
// "!!(", a "!" before anything else stays as it is.
TEST(XmlEscaped, DoublesTheBangOfEveryBangParenthesis) {
  EXPECT_EQ(XmlEscaped("!(loc.Bar).txt"), "!!(loc.Bar).txt");
  // Only the bang right before the parenthesis is doubled, so "!!(" becomes "!!!(" and not
  // "!!!!(".
  EXPECT_EQ(XmlEscaped("a!!(b!(c"), "a!!!(b!!(c");
  EXPECT_EQ(XmlEscaped("wow!.txt !"), "wow!.txt !");
  // "$(" gets the same treatment with a second dollar sign, since that is how preprocessor
  // variables open.
  EXPECT_EQ(XmlEscaped("$(x)!(y)"), "$$(x)!!(y)");
}

// A folder whose harvester names a file or folder that a fragment cannot state fails, and
// the failure names the path with the stray bytes escaped.
class UnstatableNames : public testing::Test {
 protected:
  // Takes one folder through the full order of calls: Start, Prepare, Line for each output line,
  // End, Complete, and only then Failures. It is for output that must fail: it expects End and
  // Complete to return false.
  THarvestFailure Harvest(const std::vector<std::string>& lines) {
    THarvestRun run(refs);
    run.Start(false);
    // The fragment kept in memory: its folder lies nowhere.
    const std::unique_ptr<THarvestFolder> harvest = run.Prepare(
        "/src/Top", "/nowhere/Product.wxs", "f_", "t -d \"[each_above_path]\"", std::make_unique<TCheckSink>());
    const TGuidTextSource guids = [] { return std::string("{G}"); };
    for (const std::string& line : lines) harvest->Line(line, guids);
    EXPECT_FALSE(harvest->End({}, guids));
    EXPECT_FALSE(run.Complete(*harvest));
    // A failed folder must leave no reference behind. The tests call this helper several times on
    // the same vector, so the check also covers the calls before.
    EXPECT_TRUE(refs.empty());
    // An empty list gives a default failure, since back() on an empty vector is undefined; the
    // caller's checks on the reason then report the mismatch.
    return run.Failures().empty() ? THarvestFailure{} : run.Failures().back();
  }
  std::vector<std::string> refs;
};

TEST_F(UnstatableNames, FailTheFolderNamingThePath) {
  // The head leaves the Directory for "Top" open, so lines added after it lie in /src/Top. The
  // cases need no closing tags: the name has to be the reported failure even though the output
  // breaks off.
  const std::vector<std::string> head = {"<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">", "    <Fragment>",
                                         "        <DirectoryRef Id=\"TARGETDIR\">",
                                         "            <Directory Id=\"directory0\" Name=\"Top\">"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> lines = head;
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
  };
  // The path comes from the File's Source where there is one, otherwise from the names of the
  // Directory tags still open: "R&amp;D" is unescaped to R&D, and "Done", closed before the bad
  // name, drops out. In the last case the bad name is the root's own, so the folder given to
  // Prepare is named instead.
  struct Case {
    std::vector<std::string> lines;
    std::string path;
  } cases[] = {
      {with({"                <Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">",
             "                    <File Id=\"file0\" Name=\"a\x01.txt\" Source=\"/src/Top/a\x01.txt\" />"}),
       "/src/Top/a\\x01.txt"},
      {with({"                <Directory Id=\"directory1\" Name=\"R&amp;D\">",
             "                    <Directory Id=\"directory2\" Name=\"bad\xff\">"}),
       "/src/Top/R&D/bad\\xff"},
      {with({"                <Directory Id=\"directory1\" Name=\"Done\">", "                </Directory>",
             "                <Directory Id=\"directory2\" Name=\"ctl\x1b\" />"}),
       "/src/Top/ctl\\x1b"},
      {{"<Wix>", "            <Directory Id=\"directory0\" Name=\"T\xC3(\">"}, "/src/Top"},
  };
  for (const Case& c : cases) {
    const THarvestFailure failure = Harvest(c.lines);
    EXPECT_EQ(failure.Kind, THarvestFailure::fkName) << c.path;
    EXPECT_EQ(failure.Reason, "the name \"" + c.path +
                                  "\" is not valid UTF-8 or holds a control character, which a fragment cannot state");
  }
  // Two names of one folder that differ only in case (files, folders, or one of each):
  // Windows keeps only one.
  const std::string component = "                <Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">";
  // Files and folders of one parent share one set of names, and it outlasts the closing of a
  // Component. The comparison folds letters beyond ASCII as well (C3 A9 against C3 89). Names that
  // are equal byte for byte get the other message, "stands twice".
  const struct {
    std::vector<std::string> lines;
    std::string how;
  } twins[] = {
      {with({component, "                    <File Id=\"file0\" Name=\"Index.html\" />",
             "                    <File Id=\"file1\" Name=\"index.html\" />"}),
       "the names \"Index.html\" and \"index.html\" in \"/src/Top\" differ only in case, and Windows keeps only one "
       "of them"},
      {with({"                <Directory Id=\"directory1\" Name=\"R&amp;D\">", component,
             "                    <File Id=\"file0\" Name=\"\xC3\xA9t\xC3\xA9\" />", "                </Component>",
             "                    <Directory Id=\"directory2\" Name=\"\xC3\x89T\xC3\x89\" />"}),
       "the names \"\xC3\xA9t\xC3\xA9\" and \"\xC3\x89T\xC3\x89\" in \"/src/Top/R&D\" differ only in case, and "
       "Windows keeps only one of them"},
      {with({component, "                    <File Id=\"file0\" Name=\"a\" />", "                </Component>",
             "                <Directory Id=\"directory1\" Name=\"a\">"}),
       "the name \"a\" stands twice in \"/src/Top\""},
  };
  for (const auto& twin : twins) {
    const THarvestFailure failure = Harvest(twin.lines);
    EXPECT_EQ(failure.Kind, THarvestFailure::fkName);
    EXPECT_EQ(failure.Reason, twin.how);
  }
  // The bad byte stands outside any tag, so there is no path to name and the message quotes the
  // whole line, escaped.
  const THarvestFailure banner = Harvest({"harvester \x07 banner", "<Wix>", "</Wix>"});
  EXPECT_EQ(banner.Kind, THarvestFailure::fkName);
  EXPECT_EQ(banner.Reason, "printed a line that a fragment cannot state: \"harvester \\x07 banner\"");
}

TEST_F(UnstatableNames, TheSameNamesInOtherFoldersPass) {
  THarvestRun run(refs);
  run.Start(false);
  const std::unique_ptr<THarvestFolder> harvest = run.Prepare(
      "/src/Top", "/nowhere/Product.wxs", "f_", "t -d \"[each_above_path]\"", std::make_unique<TCheckSink>());
  const TGuidTextSource guids = [] { return std::string("{G}"); };
  // Names are compared among siblings only. File "A" lies in folder "a", file "a" and folder "B"
  // lie in folder "b", and file "Top" lies in "Top". Comparing with the parent's name, or keeping
  // one set for the whole output, would fail this; so would not returning to the parent's set at a
  // closing Directory tag.
  for (const std::string line : {"<Wix>",
                                 "<DirectoryRef Id=\"TARGETDIR\">",
                                 "<Directory Id=\"d0\" Name=\"Top\">",
                                 "<Directory Id=\"d1\" Name=\"a\">",
                                 "<Component Id=\"c0\" Guid=\"PUT-GUID-HERE\">",
                                 "<File Id=\"f0\" Name=\"A\" />",
                                 "</Component>",
                                 "</Directory>",
                                 "<Directory Id=\"d2\" Name=\"b\">",
                                 "<Component Id=\"c1\" Guid=\"PUT-GUID-HERE\">",
                                 "<File Id=\"f1\" Name=\"a\" />",
                                 "</Component>",
                                 "<Directory Id=\"d3\" Name=\"B\" />",
                                 "</Directory>",
                                 "<Component Id=\"c2\" Guid=\"PUT-GUID-HERE\">",
                                 "<File Id=\"f2\" Name=\"Top\" />",
                                 "</Component>",
                                 "</Directory>",
                                 "</DirectoryRef>",
                                 "</Wix>"})
    harvest->Line(line, guids);
  EXPECT_TRUE(harvest->End({}, guids));
  EXPECT_TRUE(run.Complete(*harvest));
  EXPECT_TRUE(run.Failures().empty());
}

// A harvester that cannot state a name writes "?" or U+FFFD in its place: such a name fails
// the folder unless a file or folder of just that name is on disk.
TEST(LostCharacters, FailTheFolderWhereNoSuchNameIsOnDisk) {
  testing_support::TempFolder temp;
  const std::string top = temp / "Top";
  std::filesystem::create_directories(top + "/sub");
  // This needs a file system that allows "?" in a name, which Windows does not.
  testing_support::WriteFile(top + "/a?b.txt", "x");
  testing_support::WriteFile(top + "/sub/ok\xEF\xBF\xBD.txt", "x");
  // Harvests the real temporary folder, because the check looks names up on disk. It returns the
  // last failure's reason, or an empty string when the folder passes; the reference list is local,
  // so calls do not affect one another.
  const auto harvest = [&](const std::string& rootName, const std::vector<std::string>& more) {
    std::vector<std::string> refs;
    THarvestRun run(refs);
    run.Start(false);
    const std::unique_ptr<THarvestFolder> folder =
        run.Prepare(top, temp / "Product.wxs", "f_", "t -d \"[each_above_path]\"", std::make_unique<TCheckSink>());
    std::vector<std::string> lines = {"<Wix>", "<DirectoryRef Id=\"TARGETDIR\">",
                                      "<Directory Id=\"directory0\" Name=\"" + rootName + "\">",
                                      "<Component Id=\"component0\" Guid=\"PUT-GUID-HERE\">"};
    lines.insert(lines.end(), more.begin(), more.end());
    lines.insert(lines.end(), {"</Component>", "</Directory>", "</DirectoryRef>", "</Wix>"});
    const TGuidTextSource guids = [] { return std::string("{G}"); };
    for (const std::string& line : lines) folder->Line(line, guids);
    folder->End({}, guids);
    run.Complete(*folder);
    return run.Failures().empty() ? std::string() : run.Failures().back().Reason;
  };
  const std::string onDisk = "<File Id=\"file0\" Name=\"a?b.txt\" Source=\"" + top + "/a?b.txt\" />";
  // Both names hold a suspect character but exist on disk. The second is found as "sub" plus its
  // Name, with the character reference decoded first; its Source, "x", plays no part in the
  // lookup.
  EXPECT_EQ(harvest("Top", {onDisk, "<Directory Id=\"directory1\" Name=\"sub\">",
                            "<File Id=\"file1\" Name=\"ok&#xFFFD;.txt\" Source=\"x\" />", "</Directory>"}),
            "");
  const std::string lost =
      "\" is not the name on disk: the harvester could not state it (a \"?\" or U+FFFD stands "
      "where it lost a character)";
  EXPECT_EQ(harvest("Top", {"<File Id=\"file0\" Name=\"?uro.txt\" Source=\"" + top + "/?uro.txt\" />"}),
            "the name \"" + top + "/?uro.txt" + lost);
  // The lookup is again by folder and Name, and "sub" holds no such file, but the message shows
  // the Source.
  EXPECT_EQ(harvest("Top", {"<Directory Id=\"directory1\" Name=\"sub\">",
                            "<File Id=\"file1\" Name=\"&#xFFFD;.txt\" Source=\"x\" />", "</Directory>"}),
            "the name \"x" + lost);  // named by its Source
  // The root's own name is checked as well: the folder on disk is "Top", not "T?p". The File line
  // inside passes by itself, so the failure can only come from the root.
  EXPECT_EQ(harvest("T?p", {onDisk}), "the name \"" + top + lost);
}

// The names the stream leaves out of the fragment or holds back (an excluded file, a
// component held until its file) are read for the failure as well, and so is a File tag
// over two lines.
TEST_F(UnstatableNames, CountWhereTheStreamLeavesOrHoldsTheLine) {
  const auto output = [](std::vector<std::string> files) {
    std::vector<std::string> lines = {"<Wix>", "<DirectoryRef Id=\"TARGETDIR\">", "<Directory Id=\"d0\" Name=\"Top\">",
                                      "<Component Id=\"c0\" Guid=\"PUT-GUID-HERE\">"};
    lines.insert(lines.end(), files.begin(), files.end());
    lines.insert(lines.end(), {"</Component>", "</Directory>", "</DirectoryRef>", "</Wix>"});
    return lines;
  };
  const std::vector<std::string> oneLine =
      output({"<File Id=\"f0\" Name=\"a.log\" />", "<File Id=\"f1\" Name=\"A.LOG\" />"});
  // The second File tag has its Name on the next line, so the name can be read only once the two
  // lines are taken together.
  const std::vector<std::string> twoLines =
      output({"<File Id=\"f0\" Name=\"a.log\" />", "<File Id=\"f1\"", "  Name=\"A.LOG\" />"});
  const std::string how =
      "the names \"a.log\" and \"A.LOG\" in \"/src/Top\" differ only in case, and Windows keeps "
      "only one of them";
  THarvestOptions excluding, stable;
  excluding.Exclusions = {"*.log"};
  stable.StableIds = true;
  stable.GuidNamespace = "{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}";
  // The lines are held by reference, so the two vectors above must outlive this table. The same
  // reason is expected from each row, whatever the options do with the line.
  const struct {
    THarvestOptions options;
    const std::vector<std::string>& lines;
  } cases[] = {{{}, oneLine}, {excluding, oneLine}, {stable, oneLine}, {{}, twoLines}, {excluding, twoLines}};
  for (const auto& c : cases) {
    THarvestRun run(refs);
    run.Start(false, c.options);
    const std::unique_ptr<THarvestFolder> harvest = run.Prepare(
        "/src/Top", "/nowhere/Product.wxs", "f_", "t -d \"[each_above_path]\"", std::make_unique<TCheckSink>());
    const TGuidTextSource guids = [] { return std::string("{G}"); };
    for (const std::string& line : c.lines) harvest->Line(line, guids);
    // The row's index, from the address of the element; this works only while the loop variable is
    // a reference into the array.
    const std::string which = std::to_string(&c - cases);
    EXPECT_FALSE(harvest->End({}, guids)) << which;
    EXPECT_FALSE(run.Complete(*harvest)) << which;
    // Exactly one failure: the clash is not reported again by a later step. ASSERT leaves the test
    // here when the count is wrong, so back() is not reached on an empty list.
    ASSERT_EQ(run.Failures().size(), 1u) << which;
    EXPECT_EQ(run.Failures().back().Reason, how) << which;
  }
}

TEST_F(UnstatableNames, MessagesShowNoRawControlBytes) {
  // Escape bytes come in by two ways, the folder's path and a line of the harvester's output, and
  // both can end up in the messages and in the summary.
  THarvestRun run(refs);
  run.Start(false);
  const std::unique_ptr<THarvestFolder> harvest = run.Prepare(
      "/src/x\x1b[2J", "/nowhere/Product.wxs", "f_", "t -d \"[each_above_path]\"", std::make_unique<TCheckSink>());
  harvest->Line("\x1b]0;title\x07", [] { return std::string("{G}"); });
  EXPECT_FALSE(harvest->End({}));
  EXPECT_FALSE(run.Complete(*harvest));
  for (const std::string& line : FailureMessageLines(run.Failures(), 1, "the tallow command"))
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << PrintableText(line);
  for (const std::string& line : run.Summary("/nowhere/Product.wxs"))
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << PrintableText(line);
}

}  // namespace
