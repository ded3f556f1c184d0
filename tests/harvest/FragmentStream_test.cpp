// The stream from harvester lines to fragment lines: GUIDs kept by install path, files and
// components left out, the ComponentGroup, the paths for a check, over tallow's one element
// per line and over harvesters that print otherwise.
#include "harvest/FragmentStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "harvest/Fragment.h"
#include "harvest/FragmentCheck.h"
#include "harvest/TallowLine.h"
#include "support/CalcWorkUnit.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Lines;
using testing_support::TempFolder;
using testing_support::WriteFile;

TEST(ExcludePatterns, MatchAsTheOptionDescribes) {
  struct Case {
    const char* pattern;
    const char* path;
    bool matches;
  };
  const Case cases[] = {
      {"**/*.pdb", "a.pdb", true},
      {"**/*.pdb", "bin/x64/App.PDB", true},
      {"**/*.pdb", "a.pdbx", false},
      {"**/*.pdb", "pdb", false},
      {"logs/**", "logs/today.log", true},
      {"logs/**", "Logs/2024/01/today.log", true},
      {"logs/**", "logs", false},  // the file named like the folder is not inside it
      {"logs/**", "app/logs/today.log", false},
      {"*.log", "today.log", true},
      {"*.log", "logs/today.log", false},  // "*" stays within one name
      {"?.txt", "a.txt", true},
      {"?.txt", "ab.txt", false},
      {"?.txt", "\xC3\xA9.txt", true},  // one character, two bytes
      {"a/**/b.txt", "a/b.txt", true},
      {"a/**/b.txt", "a/x/y/b.txt", true},
      {"a/**/b.txt", "a/x/c.txt", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"\xC3\x84*.txt", "\xC3\xA4rger.txt", true},  // Ä matches ä
      {"/logs//**/", "logs/a", true},               // empty names are ignored
      {"**", "any/where/at/all.txt", true},
      {"*", "a/b", false},
      {"Sub Dir/x y.txt", "sub dir/X Y.TXT", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TExcludePatterns({c.pattern}).Matches(c.path), c.matches) << c.pattern << " on " << c.path;
  const TExcludePatterns both({"**/*.pdb", "logs/**"});
  EXPECT_TRUE(both.Matches("logs/a.txt"));
  EXPECT_TRUE(both.Matches("a/b.pdb"));
  EXPECT_FALSE(both.Matches("a/b.txt"));
  EXPECT_TRUE(TExcludePatterns({"/", ""}).Empty());
}

// GUID texts ending in 11, 12, ... in the order asked for.
struct CountingGuids {
  int next = 0;
  TGuidTextSource Source() {
    return [this] {
      const std::string n = std::to_string(++next);
      return "{00000000-0000-4000-8000-" + std::string(11 - n.size(), '0') + "1" + n + "}";
    };
  }
};

// A harvest of one folder through the stream, with the rewriting of tallow's lines.
struct StreamRun {
  std::vector<std::string> refs, out;
  CountingGuids guids;
  TGuidTextSource source = guids.Source();

  void Run(const std::vector<std::string>& lines, const TStreamChoices& choices, const TEarlierFragment* earlier,
           TFragmentStream** keep = nullptr) {
    stream = std::make_unique<TFragmentStream>(choices, earlier, refs);
    const TLineRewrite rewrite = [this](std::string_view line) {
      return RewriteTallowLine(line, "/w/Product.wxs", "Foo", source, refs);
    };
    out.clear();
    for (const std::string& line : lines) stream->Line(line, rewrite, out);
    stream->Finish(rewrite, out);
    if (keep) *keep = stream.get();
  }
  std::unique_ptr<TFragmentStream> stream;
};

// tallow's lines for a tree: each folder with files a Component holding them.
std::vector<std::string> TallowLines(const std::vector<std::pair<std::string, std::vector<std::string>>>& folders) {
  std::vector<std::string> lines = {"<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">", "    <Fragment>",
                                    "        <DirectoryRef Id=\"TARGETDIR\">"};
  std::vector<std::string> open;
  int d = 0, c = 0, f = 0;
  for (const auto& [path, files] : folders) {
    std::vector<std::string> names;
    for (std::size_t from = 0; from <= path.size();) {
      const std::size_t slash = std::min(path.find('/', from), path.size());
      names.push_back(path.substr(from, slash - from));
      from = slash + 1;
    }
    std::size_t common = 0;
    while (common < open.size() && common < names.size() && open[common] == names[common]) ++common;
    while (open.size() > common) {
      lines.push_back(std::string(4 * (open.size() + 2), ' ') + "</Directory>");
      open.pop_back();
    }
    for (std::size_t i = common; i < names.size(); ++i) {
      open.push_back(names[i]);
      lines.push_back(std::string(4 * (open.size() + 2), ' ') + "<Directory Id=\"directory" + std::to_string(d++) +
                      "\" Name=\"" + names[i] + "\">");
    }
    if (files.empty()) continue;
    const std::string indent(4 * (open.size() + 3), ' ');
    lines.push_back(indent + "<Component Id=\"component" + std::to_string(c++) + "\" Guid=\"PUT-GUID-HERE\">");
    for (const std::string& file : files)
      lines.push_back(indent + "    <File Id=\"file" + std::to_string(f++) + "\" Name=\"" + file +
                      "\" Source=\"/w/Src/" + path + "/" + file + "\" />");
    lines.push_back(indent + "</Component>");
  }
  while (!open.empty()) {
    lines.push_back(std::string(4 * (open.size() + 2), ' ') + "</Directory>");
    open.pop_back();
  }
  for (const char* end : {"        </DirectoryRef>", "    </Fragment>", "</Wix>"}) lines.emplace_back(end);
  return lines;
}

// The GUID of each component in fragment lines, by the Name of the directory around it.
std::map<std::string, std::string> GuidsByDirectory(const std::vector<std::string>& lines) {
  std::map<std::string, std::string> guids;
  std::string directory;
  for (const std::string& line : lines) {
    bool found = false;
    if (line.find("<Directory ") != std::string::npos)
      directory = std::string(TagAttribute(line.substr(line.find('<')), "Name", found));
    const std::size_t at = line.find("Guid=\"{");
    if (at != std::string::npos) guids[directory] = line.substr(at + 6, 38);
  }
  return guids;
}

TEarlierFragment EarlierOf(const std::vector<std::string>& lines, const TempFolder& folder, bool forCheck = false) {
  std::vector<std::string> fragment{std::string(FragmentDeclaration)};
  fragment.insert(fragment.end(), lines.begin(), lines.end());
  WriteFragmentFile(folder / "fragment_Foo.wxs", fragment);
  return ReadEarlierFragment(folder / "fragment_Foo.wxs", forCheck);
}

TEST(FragmentStream, WithoutChoicesIsTheRewritingAlone) {
  const std::vector<std::string> lines = TallowLines({{"Foo", {"a.txt"}}, {"Foo/sub", {"b.txt"}}});
  StreamRun run;
  run.Run(lines, {}, nullptr);
  std::vector<std::string> refs, expected;
  CountingGuids guids;
  const TGuidTextSource source = guids.Source();
  for (const std::string& line : lines)
    expected.push_back(RewriteTallowLine(line, "/w/Product.wxs", "Foo", source, refs));
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.refs, refs);
}

// Stable ids give each File its key path right after its Id, quoted or not.
TEST(FragmentStream, StableIdsPutTheKeyPathAfterAnyFormOfFileId) {
  TStreamChoices stable;
  stable.StableIds = true;
  stable.GuidNamespace = platform::Guid{0x0C7E5D1A, 0x52B4, 0x4F55, {0x8E, 0x0B, 0x6A, 0x4F, 0x1D, 0x2C, 0x9B, 0x31}};
  const struct {
    const char* file;
    const char* keyPath;  // the key path and what stands around it
  } cases[] = {
      {R"(<File Id="file0" Name="a.txt" Source="/w/Src/Foo/a.txt" />)", "\" KeyPath=\"yes\" Name=\"a.txt\""},
      {R"(<File Id=file0 Name="a.txt" Source="/w/Src/Foo/a.txt" />)", "77ce4d5e9f12 KeyPath=\"yes\" Name=\"a.txt\""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = TallowLines({{"Foo", {"a.txt"}}});
    for (std::string& line : lines)
      if (line.find("<File ") != std::string::npos) line = line.substr(0, line.find('<')) + c.file;
    StreamRun run;
    ASSERT_NO_THROW(run.Run(lines, stable, nullptr)) << c.file;
    EXPECT_EQ(run.out.size(), lines.size()) << c.file;
    const auto file = std::find_if(run.out.begin(), run.out.end(),
                                   [](const std::string& line) { return line.find("<File ") != std::string::npos; });
    ASSERT_NE(file, run.out.end()) << c.file;
    EXPECT_NE(file->find(c.keyPath), std::string::npos) << *file;
  }
}

// A re-harvest after a file was added, a folder removed and one added: every component
// whose files are the same keeps its GUID (folder names compared without case), the one
// with a file added gets a new GUID and counts as changed, the new one gets a new GUID,
// and the counts say so.
TEST(FragmentStream, ComponentsFoundBeforeKeepTheirGuids) {
  TempFolder folder;
  StreamRun first;
  first.Run(
      TallowLines({{"Foo", {"a.txt"}}, {"Foo/Sub", {"b.txt"}}, {"Foo/gone", {"c.txt"}}, {"Foo/x/deep", {"d.txt"}}}), {},
      nullptr);
  const std::map<std::string, std::string> before = GuidsByDirectory(first.out);
  ASSERT_EQ(before.size(), 4u);
  const TEarlierFragment earlier = EarlierOf(first.out, folder);
  ASSERT_TRUE(earlier.IsFragment);
  EXPECT_EQ(earlier.Guids.size(), 4u);

  TStreamChoices keep;
  keep.KeepGuids = true;
  StreamRun second;
  second.guids.next = 100;
  TFragmentStream* stream = nullptr;
  second.Run(
      TallowLines(
          {{"Foo", {"a.txt", "new.txt"}}, {"Foo/SUB", {"b.txt"}}, {"Foo/added", {"e.txt"}}, {"Foo/x/deep", {"d.txt"}}}),
      keep, &earlier, &stream);
  const std::map<std::string, std::string> after = GuidsByDirectory(second.out);
  EXPECT_NE(after.at("Foo"), before.at("Foo"));
  EXPECT_EQ(after.at("SUB"), before.at("Sub"));
  EXPECT_EQ(after.at("deep"), before.at("deep"));
  EXPECT_EQ(after.at("added").substr(0, 25), "{00000000-0000-4000-8000-");
  EXPECT_EQ(second.guids.next, 102);  // new GUIDs for the changed component and the new one
  EXPECT_EQ(stream->KeptGuids(), 2u);
  EXPECT_EQ(stream->ChangedGuids(), 1u);
  EXPECT_EQ(stream->NewGuids(), 1u);
  EXPECT_EQ(stream->GoneComponents(), 1u);
  EXPECT_EQ(second.refs.size(), 4u);
}

// A component's key: the same for its names in any order; another for another directory, a
// name more or less (one twice counts twice: a sum of the names' hashes, not an exclusive
// or), another key path, a name moved between the directory and the names.
TEST(FragmentStream, ComponentKeyComparesTheSetOfNames) {
  struct Case {
    std::string directory;
    std::vector<std::string> names;
    std::string keyPath;
  };
  const Case base{"\\FOO", {"A", "B", "C"}, "A"};
  EXPECT_EQ(ComponentKey(base.directory, base.names, base.keyPath), ComponentKey("\\FOO", {"C", "A", "B"}, "A"));
  const std::vector<Case> others = {
      {"\\FOO\\BAR", {"A", "B", "C"}, "A"}, {"\\FOO", {"A", "B"}, "A"},           {"\\FOO", {"A", "B", "C", "C"}, "A"},
      {"\\FOO", {"A", "A", "B", "C", "C"}, "A"}, {"\\FOO", {"A", "B", "C"}, "B"},     {"\\FOO", {"A", "B", "C"}, ""},
      {"\\FOOA", {"B", "C"}, "A"},            {"\\FOO", {"AB", "C"}, "A"},          {"", {"A", "B", "C"}, "A"}};
  for (const Case& other : others)
    EXPECT_FALSE(ComponentKey(base.directory, base.names, base.keyPath) ==
                 ComponentKey(other.directory, other.names, other.keyPath))
        << other.directory << " " << other.names.size() << " " << other.keyPath;
  // Made a file at a time: the file marked as the key path, else the first.
  TComponentKeyMaker maker;
  maker.Begin("\\FOO");
  for (const std::string name : {"C", "B", "A"}) maker.AddFile(name, name == std::string("B"));
  EXPECT_EQ(maker.Key(), ComponentKey("\\FOO", {"A", "B", "C"}, "B"));
  maker.Begin("\\FOO");
  for (const std::string name : {"C", "B", "A"}) maker.AddFile(name, false);
  EXPECT_EQ(maker.Key(), ComponentKey("\\FOO", {"A", "B", "C"}, "C"));
}

// The file names tell apart the components of one directory, whatever their order; the
// same folder name elsewhere in the tree is another key.
TEST(FragmentStream, KeyIsThePathTheFileNamesAndTheKeyPath) {
  TempFolder folder;
  const std::vector<std::string> lines = {
      "<Wix><Fragment><DirectoryRef Id=\"TARGETDIR\">",
      "<Directory Id=\"d0\" Name=\"Foo\">",
      "<Component Id=\"c0\" Guid=\"{11111111-1111-4111-8111-111111111111}\"><File Id=\"f0\" Name=\"a\" /></Component>",
      "<Component Id=\"c1\" Guid=\"{22222222-2222-4222-8222-222222222222}\"><File Id=\"f1\" Name=\"b\" /></Component>",
      "<Directory Id=\"d1\" Name=\"Foo\">",
      "<Component Id=\"c2\" Guid=\"{33333333-3333-4333-8333-333333333333}\"><File Id=\"f2\" Name=\"c\" /></Component>",
      "</Directory></Directory></DirectoryRef></Fragment></Wix>"};
  const TEarlierFragment earlier = EarlierOf(lines, folder);
  EXPECT_EQ(earlier.Guids, (std::unordered_map<TComponentKey, std::string, TComponentKeyHash>{
                               {ComponentKey("\\FOO", {"A"}, "A"), "{11111111-1111-4111-8111-111111111111}"},
                               {ComponentKey("\\FOO", {"B"}, "B"), "{22222222-2222-4222-8222-222222222222}"},
                               {ComponentKey("\\FOO\\FOO", {"C"}, "C"), "{33333333-3333-4333-8333-333333333333}"}}));
  std::vector<std::string> again = lines;
  for (std::string& line : again)
    for (const char* guid : {"{11111111-1111-4111-8111-111111111111}", "{22222222-2222-4222-8222-222222222222}",
                             "{33333333-3333-4333-8333-333333333333}"})
      line = ReplaceAll(line, guid, "PUT-GUID-HERE");
  TStreamChoices keep;
  keep.KeepGuids = true;
  StreamRun run;
  run.Run(again, keep, &earlier);
  // The same lines as the rewriting of the earlier ones, which held the GUIDs.
  std::vector<std::string> refs;
  const TGuidTextSource none = [] { return std::string("{no new GUID}"); };
  ASSERT_EQ(run.out.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(run.out[i], RewriteTallowLine(lines[i], "/w/Product.wxs", "Foo", none, refs)) << i;

  // Components in another order keep theirs; a component whose key path moved to another
  // of its files does not.
  const std::vector<std::string> two = {
      "<Wix><Fragment><DirectoryRef Id=\"TARGETDIR\"><Directory Id=\"d0\" Name=\"Foo\">",
      "<Component Id=\"c0\" Guid=\"{44444444-4444-4444-8444-444444444444}\"><File Id=\"f0\" Name=\"a\" />"
      "<File Id=\"f1\" Name=\"b\" KeyPath=\"yes\" /></Component>",
      "<Component Id=\"c1\" Guid=\"{55555555-5555-4555-8555-555555555555}\"><File Id=\"f2\" Name=\"c\" /></Component>",
      "</Directory></DirectoryRef></Fragment></Wix>"};
  const TEarlierFragment twoBefore = EarlierOf(two, folder);
  StreamRun moved;
  TFragmentStream* stream = nullptr;
  moved.Run({two[0], "<Component Id=\"c1\" Guid=\"PUT-GUID-HERE\"><File Id=\"f2\" Name=\"C\" /></Component>",
             "<Component Id=\"c0\" Guid=\"PUT-GUID-HERE\"><File Id=\"f0\" Name=\"a\" KeyPath=\"yes\" />"
             "<File Id=\"f1\" Name=\"b\" /></Component>",
             two[3]},
            keep, &twoBefore, &stream);
  ASSERT_EQ(moved.out.size(), 4u);
  EXPECT_NE(moved.out[1].find("{55555555-5555-4555-8555-555555555555}"), std::string::npos) << moved.out[1];
  EXPECT_EQ(testing_support::Guids(moved.out[2]), std::set<std::string>{"{00000000-0000-4000-8000-000000000011}"});
  EXPECT_EQ(stream->KeptGuids(), 1u);
  EXPECT_EQ(stream->ChangedGuids(), 1u);
  EXPECT_EQ(stream->GoneComponents(), 0u);
}

// A harvester that prints the whole tree on one line, or breaks tags over lines, still gets
// each component its own GUID: the kept one where its key was there before, a new one where not.
TEST(FragmentStream, HarvesterThatPrintsOtherwiseGetsCorrectGuids) {
  TempFolder folder;
  StreamRun first;
  first.Run(TallowLines({{"Foo", {"a.txt"}}, {"Foo/b", {"b.txt"}}}), {}, nullptr);
  const std::map<std::string, std::string> before = GuidsByDirectory(first.out);
  const TEarlierFragment earlier = EarlierOf(first.out, folder);

  const std::string oneLine =
      "<Wix><Fragment><DirectoryRef Id=\"TARGETDIR\"><!-- <Directory Name=\"b\"> --><Directory Id=\"d0\" Name=\"foo\">"
      "<Component Id=\"c0\" Guid=\"PUT-GUID-HERE\"><File Id=\"f0\" Name=\"a.txt\" /></Component>"
      "<Directory Id=\"d1\" Name=\"new\"><Component Id=\"c1\" Guid=\"PUT-GUID-HERE\"><File Id=\"f1\" Name=\"n.txt\" />"
      "</Component></Directory><Directory Id=\"d2\" Name=\"B\"><Component Id=\"c2\" Guid=\"PUT-GUID-HERE\">"
      "<File Id=\"f2\" Name=\"b.txt\" /></Component></Directory></Directory></DirectoryRef></Fragment></Wix>";
  TStreamChoices keep;
  keep.KeepGuids = true;
  StreamRun second;
  second.guids.next = 100;
  TFragmentStream* stream = nullptr;
  second.Run({oneLine}, keep, &earlier, &stream);
  ASSERT_EQ(second.out.size(), 1u);
  const std::set<std::string> guids = testing_support::Guids(second.out[0]);
  EXPECT_EQ(guids.size(), 3u);
  EXPECT_EQ(guids.count(before.at("Foo")), 1u);
  EXPECT_EQ(guids.count(before.at("b")), 1u);
  EXPECT_LT(second.out[0].find(before.at("Foo")), second.out[0].find("Name=\"new\""));
  EXPECT_GT(second.out[0].find(before.at("b")), second.out[0].find("Name=\"B\""));
  EXPECT_EQ(stream->KeptGuids(), 2u);
  EXPECT_EQ(stream->NewGuids(), 1u);

  // Attributes on lines of their own, a comment over several lines.
  StreamRun third;
  third.Run({"<Wix><Fragment><DirectoryRef Id=\"TARGETDIR\">", "<!-- <Directory Name=\"x\">", "-->", "<Directory",
             "  Id=\"d0\"", "  Name=\"Foo\">", "<Component Id=\"c0\"", "   Guid=\"PUT-GUID-HERE\">",
             "<File Id=\"f0\" Name=\"a.txt\" />", "</Component>", "</Directory></DirectoryRef></Fragment></Wix>"},
            keep, &earlier, &stream);
  EXPECT_EQ(third.out[7], "   Guid=\"" + before.at("Foo") + "\">");
  EXPECT_EQ(stream->KeptGuids(), 1u);
  EXPECT_EQ(stream->GoneComponents(), 1u);
}

// Two folders whose names differ only in case (which Linux allows) are two keys, in their
// order: each keeps its own GUID, and no GUID stands twice in the fragment.
TEST(FragmentStream, FoldersThatDifferOnlyInCaseKeepTheirOwnGuids) {
  TempFolder folder;
  StreamRun first;
  first.Run(TallowLines({{"Foo/Docs", {"a.txt"}}, {"Foo/docs", {"b.txt"}}, {"Foo/docs/x", {"c.txt"}}}), {}, nullptr);
  const TEarlierFragment earlier = EarlierOf(first.out, folder);
  EXPECT_EQ(earlier.Guids.size(), 3u);
  TStreamChoices keep;
  keep.KeepGuids = true;
  const TExcludePatterns patterns({"docs/x/*.none"});
  keep.Exclusions = &patterns;
  StreamRun second;
  TFragmentStream* stream = nullptr;
  second.Run(TallowLines({{"Foo/Docs", {"a.txt"}}, {"Foo/docs", {"b.txt"}}, {"Foo/docs/x", {"c.txt", "d.none"}}}), keep,
             &earlier, &stream);
  EXPECT_EQ(stream->KeptGuids(), 3u);
  EXPECT_EQ(testing_support::Guids([&] {
              std::string all;
              for (const std::string& line : second.out) all += line;
              return all;
            }()),
            testing_support::Guids([&] {
              std::string all;
              for (const std::string& line : first.out) all += line;
              return all;
            }()));
  for (const std::string& line : second.out) EXPECT_EQ(line.find("d.none"), std::string::npos) << line;
}

TEST(FragmentStream, FileThatIsNoFragmentGivesNoGuids) {
  TempFolder folder;
  EXPECT_FALSE(ReadEarlierFragment(folder / "missing.wxs", false).Exists);
  WriteFile(folder / "notes.wxs",
            "<Directory Name=\"Foo\"><Component Guid=\"{11111111-1111-4111-8111-111111111111}\"/>");
  const TEarlierFragment notes = ReadEarlierFragment(folder / "notes.wxs", false);
  EXPECT_TRUE(notes.Exists);
  EXPECT_FALSE(notes.IsFragment);
  EXPECT_TRUE(notes.Guids.empty());
  // A GUID that is not a GUID text is not kept.
  WriteFile(folder / "odd.wxs",
            "<Wix><Fragment><DirectoryRef Id=\"INSTALLDIR\"><Directory Name=\"Foo\">"
            "<Component Guid=\"*\"/></Directory></DirectoryRef></Fragment></Wix>");
  const TEarlierFragment odd = ReadEarlierFragment(folder / "odd.wxs", false);
  EXPECT_EQ(odd.Guids, (std::unordered_map<TComponentKey, std::string, TComponentKeyHash>{{ComponentKey("\\FOO", {}, ""), ""}}));
  TStreamChoices keep;
  keep.KeepGuids = true;
  StreamRun run;
  run.Run(TallowLines({{"Foo", {"a.txt"}}}), keep, &odd);
  EXPECT_EQ(run.guids.next, 1);
}

// Names with entities and characters beyond ASCII: the earlier file's windows-1252 bytes
// and character references compare equal to the harvester's UTF-8.
TEST(FragmentStream, NamesCompareUnescapedAndWithoutCase) {
  TempFolder folder;
  StreamRun first;
  first.Run(TallowLines({{"Foo/R&amp;D \xC3\xA9t\xC3\xA9", {"a.txt"}}, {"Foo/\xE4\xB8\xAD", {"b.txt"}}}), {}, nullptr);
  const TEarlierFragment earlier = EarlierOf(first.out, folder);
  ASSERT_EQ(earlier.Guids.size(), 2u);
  TStreamChoices keep;
  keep.KeepGuids = true;
  StreamRun second;
  TFragmentStream* stream = nullptr;
  second.Run(TallowLines({{"FOO/r&#x26;d \xC3\x89T\xC3\x89", {"a.txt"}}, {"FOO/\xE4\xB8\xAD", {"b.txt"}}}), keep,
             &earlier, &stream);
  EXPECT_EQ(stream->KeptGuids(), 2u);
  EXPECT_EQ(second.guids.next, 0);
}

// Excluded files go with their lines; a component left without files goes with its
// lines and its ComponentRef; the directory stays.
TEST(FragmentStream, ExcludedFilesAndEmptiedComponentsAreLeftOut) {
  const TExcludePatterns patterns({"**/*.pdb", "logs/**"});
  TStreamChoices choices;
  choices.Exclusions = &patterns;
  StreamRun run;
  run.Run(TallowLines({{"Foo", {"a.pdb", "app.exe", "b.PDB"}},
                       {"Foo/logs", {"x.log"}},
                       {"Foo/logs/old", {"y.log"}},
                       {"Foo/sub", {"c.pdb"}},
                       {"Foo/sub/logs", {"kept.log"}}}),
          choices, nullptr);
  std::string fragment;
  for (const std::string& line : run.out) fragment += line + "\n";
  EXPECT_EQ(
      fragment,
      "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
      "    <Fragment>\n"
      "        <DirectoryRef Id=\"INSTALLDIR\">\n"
      "            <Directory Id=\"Foo_directory0\" Name=\"Foo\">\n"
      "                <Component Id=\"Foo_component0\" Guid=\"{00000000-0000-4000-8000-000000000011}\">\n"
      "                    <File Id=\"Foo_file1\" Name=\"app.exe\" Source=\"Src/Foo/app.exe\" />\n"
      "                </Component>\n"
      "                <Directory Id=\"Foo_directory1\" Name=\"logs\">\n"
      "                    <Directory Id=\"Foo_directory2\" Name=\"old\">\n"
      "                    </Directory>\n"
      "                </Directory>\n"
      "                <Directory Id=\"Foo_directory3\" Name=\"sub\">\n"
      "                    <Directory Id=\"Foo_directory4\" Name=\"logs\">\n"
      "                        <Component Id=\"Foo_component4\" Guid=\"{00000000-0000-4000-8000-000000000012}\">\n"
      "                            <File Id=\"Foo_file6\" Name=\"kept.log\" Source=\"Src/Foo/sub/logs/kept.log\" />\n"
      "                        </Component>\n"
      "                    </Directory>\n"
      "                </Directory>\n"
      "            </Directory>\n"
      "        </DirectoryRef>\n"
      "    </Fragment>\n"
      "</Wix>\n");
  EXPECT_EQ(run.refs, (std::vector<std::string>{"      <ComponentRef Id=\"Foo_component0\" />",
                                                "      <ComponentRef Id=\"Foo_component4\" />"}));
}

// On a harvester's line that holds more than one element, only the excluded element is
// cut out; a File with children over several lines goes whole; a component emptied on one
// line leaves the rest of the line.
TEST(FragmentStream, ExclusionCutsOnlyTheElementOutOfALine) {
  const TExcludePatterns patterns({"*.pdb"});
  TStreamChoices choices;
  choices.Exclusions = &patterns;
  StreamRun run;
  run.Run(
      {"<Wix><Fragment><DirectoryRef Id=\"TARGETDIR\"><Directory Id=\"d0\" Name=\"Foo\">"
       "<Component Id=\"c0\" Guid=\"PUT-GUID-HERE\"><File Id=\"f0\" Name=\"a.pdb\" /><File Id=\"f1\" Name=\"b.txt\" />"
       "</Component><Directory Id=\"d1\" Name=\"S\"><Component Id=\"c1\" Guid=\"PUT-GUID-HERE\">"
       "<File Id=\"f2\" Name=\"c.txt\" /></Component></Directory>",
       "    <Component Id=\"c2\" Guid=\"PUT-GUID-HERE\">", "        <File Id=\"f3\"", "              Name=\"x.pdb\">",
       "            <Shortcut Id=\"s0\" Name=\"X\" />", "        </File>", "    </Component></Directory>",
       "</DirectoryRef></Fragment></Wix>"},
      choices, nullptr);
  EXPECT_EQ(run.out, (std::vector<std::string>{
                         "<Wix><Fragment><DirectoryRef Id=\"INSTALLDIR\"><Directory Id=\"Foo_d0\" Name=\"Foo\">",
                         "<Component Id=\"Foo_c0\" Guid=\"{00000000-0000-4000-8000-000000000011}\">"
                         "<File Id=\"Foo_f1\" Name=\"b.txt\" /></Component><Directory Id=\"Foo_d1\" Name=\"S\">",
                         "<Component Id=\"Foo_c1\" Guid=\"{00000000-0000-4000-8000-000000000012}\">"
                         "<File Id=\"Foo_f2\" Name=\"c.txt\" /></Component></Directory>",
                         "</Directory>", "</DirectoryRef></Fragment></Wix>"}));
  EXPECT_EQ(run.refs,
            (std::vector<std::string>{"      <ComponentRef Id=\"Foo_c0\" />", "      <ComponentRef Id=\"Foo_c1\" />"}));
}

TEST(FragmentStream, ComponentGroupGoesAfterTheDirectoryRef) {
  TStreamChoices choices;
  choices.ComponentGroupId = "fragment_Foo";
  StreamRun run;
  TFragmentStream* stream = nullptr;
  run.Run(TallowLines({{"Foo", {"a.txt"}}, {"Foo/sub", {"b.txt"}}}), choices, nullptr, &stream);
  EXPECT_TRUE(stream->WroteComponentGroup());
  const std::vector<std::string> tail(run.out.end() - 7, run.out.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"        </DirectoryRef>", "        <ComponentGroup Id=\"fragment_Foo\">",
                                            "            <ComponentRef Id=\"Foo_component0\" />",
                                            "            <ComponentRef Id=\"Foo_component1\" />",
                                            "        </ComponentGroup>", "    </Fragment>", "</Wix>"}));
  // No component: an empty group; the closing tags on one line are split for it.
  StreamRun empty;
  empty.Run({"<Wix><Fragment><DirectoryRef Id=\"TARGETDIR\"><Directory Id=\"d0\" Name=\"Foo\" "
             "/></DirectoryRef></Fragment></Wix>"},
            choices, nullptr, &stream);
  EXPECT_EQ(
      empty.out,
      (std::vector<std::string>{
          "<Wix><Fragment><DirectoryRef Id=\"INSTALLDIR\"><Directory Id=\"Foo_d0\" Name=\"Foo\" /></DirectoryRef>",
          "    <ComponentGroup Id=\"fragment_Foo\" />", "</Fragment></Wix>"}));
  // Output without a Fragment: no group.
  StreamRun none;
  none.Run({"tallow: bad arguments"}, choices, nullptr, &stream);
  EXPECT_FALSE(stream->WroteComponentGroup());
  EXPECT_EQ(none.out, std::vector<std::string>{"tallow: bad arguments"});
}

TEST(FragmentStream, NotesTheInstallPathsForACheck) {
  TempFolder folder;
  const TExcludePatterns patterns({"*.pdb"});
  TStreamChoices choices;
  choices.CollectPaths = true;
  choices.Exclusions = &patterns;
  StreamRun run;
  TFragmentStream* stream = nullptr;
  run.Run(TallowLines({{"Foo", {"a.txt", "a.pdb"}}, {"Foo/Sub Dir", {"b&amp;c.txt"}}, {"Foo/empty", {}}}), choices,
          nullptr, &stream);
  std::vector<std::string> shown, keys;
  for (const TInstallPath& path : stream->Paths()) {
    shown.push_back(path.Shown);
    keys.push_back(path.Key);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Foo\\", "Foo\\a.txt", "Foo\\Sub Dir\\", "Foo\\Sub Dir\\b&c.txt",
                                             "Foo\\empty\\"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"FOO\\", "FOO\\A.TXT", "FOO\\SUB DIR\\", "FOO\\SUB DIR\\B&C.TXT",
                                            "FOO\\EMPTY\\"}));
  // The earlier file gives the same paths.
  const TEarlierFragment earlier = EarlierOf(run.out, folder, true);
  ASSERT_EQ(earlier.Paths.size(), shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(earlier.Paths[i].Shown, shown[i]);
}

// The check's outcomes, from the bytes a harvest would write and the file in place.
TEST(FragmentCheck, TellsWhatWouldChange) {
  TempFolder folder;
  StreamRun first;
  TStreamChoices collect;
  collect.CollectPaths = true;
  TFragmentStream* stream = nullptr;
  first.Run(TallowLines({{"Foo", {"a.txt"}}, {"Foo/sub", {"b.txt"}}}), collect, nullptr, &stream);
  const std::vector<TInstallPath> firstPaths = stream->Paths();
  const TEarlierFragment earlier = EarlierOf(first.out, folder, true);
  std::vector<std::string> fragment{std::string(FragmentDeclaration)};
  fragment.insert(fragment.end(), first.out.begin(), first.out.end());
  const std::string same = EncodeFragment(fragment);

  EXPECT_EQ(CheckFragment(earlier, same, firstPaths, true).Outcome, TFragmentCheck::TOutcome::kSame);
  EXPECT_EQ(CheckFragment(TEarlierFragment{}, same, firstPaths, true).Outcome, TFragmentCheck::TOutcome::kNew);

  // New GUIDs for the same tree: the same apart from the GUIDs, or two GUIDs that change.
  StreamRun again;
  again.guids.next = 50;
  again.Run(TallowLines({{"Foo", {"a.txt"}}, {"Foo/sub", {"b.txt"}}}), collect, nullptr, &stream);
  std::vector<std::string> newGuids{std::string(FragmentDeclaration)};
  newGuids.insert(newGuids.end(), again.out.begin(), again.out.end());
  EXPECT_EQ(CheckFragment(earlier, EncodeFragment(newGuids), stream->Paths(), false).Outcome,
            TFragmentCheck::TOutcome::kSame);
  TFragmentCheck guids = CheckFragment(earlier, EncodeFragment(newGuids), stream->Paths(), true);
  EXPECT_EQ(guids.Outcome, TFragmentCheck::TOutcome::kGuidsOnly);
  EXPECT_EQ(guids.GuidChanges, 2u);
  guids.Folder = "Src/Foo";
  guids.FragmentFile = folder / "fragment_Foo.wxs";
  EXPECT_EQ(CheckReportLines(guids), std::vector<std::string>{"fragment_Foo.wxs (Src/Foo): GUIDs would change: 2"});

  // A file added, a folder with its file gone.
  StreamRun changed;
  changed.Run(TallowLines({{"Foo", {"a.txt", "n.txt"}}}), collect, nullptr, &stream);
  std::vector<std::string> lines{std::string(FragmentDeclaration)};
  lines.insert(lines.end(), changed.out.begin(), changed.out.end());
  TFragmentCheck files = CheckFragment(earlier, EncodeFragment(lines), stream->Paths(), false);
  EXPECT_EQ(files.Outcome, TFragmentCheck::TOutcome::kFiles);
  files.Folder = "Src/Foo";
  files.FragmentFile = "fragment_Foo.wxs";
  EXPECT_EQ(CheckReportLines(files), (std::vector<std::string>{"fragment_Foo.wxs (Src/Foo):", "+ Foo\\n.txt",
                                                               "- Foo\\sub\\", "- Foo\\sub\\b.txt"}));

  // The same tree under other ids.
  std::vector<std::string> renamed = fragment;
  for (std::string& line : renamed) line = ReplaceAll(line, "Foo_file", "Foo_f");
  EXPECT_EQ(CheckFragment(earlier, EncodeFragment(renamed), firstPaths, false).Outcome,
            TFragmentCheck::TOutcome::kOther);
}

// The check made as the lines come, against the file in place read alongside, tells what
// the check of the whole bytes tells: the cases above, the file longer or shorter than the
// new fragment, paths in another order, a file that is no fragment, none at all.
TEST(FragmentCheck, StreamedAgreesWithTheWholeCompare) {
  TempFolder folder;
  const std::string path = folder / "fragment_Foo.wxs";
  TStreamChoices collect;
  collect.CollectPaths = true;
  // A harvest's fragment lines (the declaration first) and the paths its stream noted.
  struct Harvest {
    std::vector<std::string> lines;
    std::vector<TInstallPath> paths;
  };
  const auto harvest = [&](const std::vector<std::pair<std::string, std::vector<std::string>>>& tree, int guids) {
    StreamRun run;
    run.guids.next = guids;
    TFragmentStream* stream = nullptr;
    run.Run(TallowLines(tree), collect, nullptr, &stream);
    Harvest result{{std::string(FragmentDeclaration)}, stream->Paths()};
    result.lines.insert(result.lines.end(), run.out.begin(), run.out.end());
    return result;
  };
  const Harvest base = harvest({{"Foo", {"a.txt"}}, {"Foo/sub", {"b.txt"}}}, 0);
  const Harvest regrown = harvest({{"Foo", {"a.txt"}}, {"Foo/sub", {"b.txt"}}}, 50);
  const Harvest more = harvest({{"Foo", {"a.txt", "n.txt"}}, {"Foo/sub", {"b.txt"}}, {"Foo/zz", {"z.txt"}}}, 0);
  const Harvest less = harvest({{"Foo", {"a.txt"}}}, 0);
  const Harvest moved = harvest({{"Foo/sub", {"b.txt"}}, {"Foo/x", {"a.txt"}}, {"Foo", {"a.txt"}}}, 0);
  std::vector<std::string> renamed = base.lines;
  for (std::string& line : renamed) line = ReplaceAll(line, "Foo_file", "Foo_f");
  const std::string module = "<Wix><Module><Directory Name=\"Foo\"><File Name=\"a.txt\" /></Directory></Module></Wix>";

  struct Case {
    const char* what;
    std::optional<std::string> earlier;  // the file's bytes; none: no file
    Harvest now;
  };
  const std::vector<Case> cases = {
      {"same", EncodeFragment(base.lines), base},
      {"new GUIDs", EncodeFragment(base.lines), regrown},
      {"files added", EncodeFragment(base.lines), more},
      {"files removed", EncodeFragment(more.lines), base},
      {"shorter", EncodeFragment(base.lines), less},
      {"other order", EncodeFragment(base.lines), moved},
      {"other ids", EncodeFragment(base.lines), {renamed, base.paths}},
      {"no fragment", module, base},
      {"empty file", "", base},
      {"no file", std::nullopt, base},
  };
  std::set<TFragmentCheck::TOutcome> outcomes;  // the cases reach every outcome
  for (const Case& c : cases) {
    fs::remove(path);
    if (c.earlier) WriteFile(path, *c.earlier);
    for (const bool exact : {false, true}) {
      const TFragmentCheck whole =
          CheckFragment(ReadEarlierFragment(path, true), EncodeFragment(c.now.lines), c.now.paths, exact);
      TStreamedCheck streamed(path);
      for (const std::string& line : c.now.lines) streamed.Line(EncodeFragment({line}));
      streamed.Paths(c.now.paths);
      const TFragmentCheck check = streamed.Finish(exact);
      EXPECT_EQ(check.Outcome, whole.Outcome) << c.what << (exact ? ", exact" : "");
      outcomes.insert(whole.Outcome);
      EXPECT_EQ(check.Added, whole.Added) << c.what;
      EXPECT_EQ(check.Removed, whole.Removed) << c.what;
      EXPECT_EQ(check.GuidChanges, whole.GuidChanges) << c.what;
      EXPECT_FALSE(streamed.HoldsProduct()) << c.what;
    }
  }
  EXPECT_EQ(outcomes.size(), 5u);
  // A <Product> anywhere in the file in place, even at its very end.
  for (const std::string text : {"<Wix>\r\n<Product Id=\"*\">\r\n</Wix>\r\n", "<Wix/>\r\n<Product"}) {
    WriteFile(path, text);
    TStreamedCheck streamed(path);
    streamed.Line(EncodeFragment({std::string(FragmentDeclaration)}));
    streamed.Finish(false);
    EXPECT_TRUE(streamed.HoldsProduct()) << text;
    EXPECT_TRUE(ReadEarlierFragment(path, false).HoldsProduct) << text;
  }
}

}  // namespace
