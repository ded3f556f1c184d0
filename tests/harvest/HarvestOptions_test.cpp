// THarvestRun with its options: GUIDs kept over runs with their counts in the summary, the
// ComponentGroupRef summary, and the check that writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "harvest/Fragment.h"
#include "harvest/GuidEx.h"
#include "harvest/HarvestRun.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Guids;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

// Tallow's output for a folder Name holding the given subfolders, each with one file.
std::vector<std::string> Output(const std::string& name, const std::vector<std::string>& subfolders) {
  // The folder itself takes directory0, so the numbers of the subfolders start at 1.
  std::vector<std::string> lines = {"<Wix>", "  <Fragment>", "    <DirectoryRef Id=\"TARGETDIR\">",
                                    "      <Directory Id=\"directory0\" Name=\"" + name + "\">"};
  int i = 0;
  for (const std::string& sub : subfolders) {
    ++i;
    // Ids follow the position in the list, not the name: in {"a", "b", "c"} the subfolder c gets
    // component3, in {"a", "c", "d"} it gets component2.
    lines.push_back("        <Directory Id=\"directory" + std::to_string(i) + "\" Name=\"" + sub + "\">");
    lines.push_back("          <Component Id=\"component" + std::to_string(i) + "\" Guid=\"PUT-GUID-HERE\">");
    lines.push_back("            <File Id=\"file" + std::to_string(i) + "\" Name=\"f.txt\" />");
    lines.push_back("          </Component>");
    lines.emplace_back("        </Directory>");
  }
  for (const char* end : {"      </Directory>", "    </DirectoryRef>", "  </Fragment>", "</Wix>"})
    lines.emplace_back(end);
  return lines;
}

// Gives each test a temporary project folder with an empty Product.wxs and the source folders
// Src/Foo and Src/Bar. The tests create their own THarvestRun over refs and drive it through
// Folder, which plays the harvester's part with prepared lines and an exit code.
class HarvestOptionsTest : public testing::Test {
 protected:
  HarvestOptionsTest() : project(work / "Product.wxs") {
    WriteFile(project, "");
    fs::create_directories(work / "Src/Foo");
    fs::create_directories(work / "Src/Bar");
  }

  // One folder of a run, its output given, its fragment committed.
  bool Folder(THarvestRun& run, const std::string& name, const std::vector<std::string>& output, int exitCode = 0) {
    // The calls follow the order of a real harvest: Prepare plans the folder, Line takes the
    // output piece by piece, End takes the exit status, and Complete tells whether the folder
    // counts as harvested.
    const std::unique_ptr<THarvestFolder> harvest =
        run.Prepare(work / ("Src/" + name), project, "fragment_", "tallow -d [each_above_path]");
    for (const std::string& line : output) harvest->Line(line, NewGuids);
    harvest->End({exitCode, 0}, NewGuids);
    const bool harvested = run.Complete(*harvest);
    // Committed per folder, also after a failure, so that the tests can read the fragment from
    // disk right away and a later run finds it there.
    run.Commit();
    return harvested;
  }
  std::string Fragment(const std::string& name) const { return ReadFile(work / ("fragment_" + name + ".wxs")); }

  // Must stay declared before project, whose initializer builds its path from this folder.
  TempFolder work;
  const std::string project;
  // The runs keep adding the component references they find to this list, so it must outlive them.
  std::vector<std::string> refs;
  const TGuidTextSource NewGuids = NewGuidText;
};

TEST_F(HarvestOptionsTest, KeptGuidsAreCountedInTheSummaryAndTheMessage) {
  // The first run goes without options and gives the fragments whose GUIDs the second run has to
  // find again.
  THarvestRun run(refs, THarvestRun::TGoal::kWrite);
  run.Start(false);
  ASSERT_TRUE(Folder(run, "Foo", Output("Foo", {"a", "b", "c"})));
  ASSERT_TRUE(Folder(run, "Bar", Output("Bar", {"x"})));
  const std::set<std::string> foo = Guids(Fragment("Foo")), bar = Guids(Fragment("Bar"));

  THarvestOptions keep;
  keep.KeepGuids = true;
  run.Start(false, keep);
  // In the second output c and d carry the ids that b and c had before. Matching by id would keep
  // three GUIDs; matching by what the components hold keeps those of a and c.
  ASSERT_TRUE(Folder(run, "Foo", Output("Foo", {"a", "c", "d"})));  // b gone, d new
  // A failed folder counts nothing and keeps its file.
  EXPECT_FALSE(Folder(run, "Bar", Output("Bar", {"y", "z"}), 2));
  EXPECT_EQ(Guids(Fragment("Bar")), bar);
  const std::set<std::string> again = Guids(Fragment("Foo"));
  std::set<std::string> shared;
  // Both inputs must be sorted for this, which std::set guarantees. The shared GUIDs are those of
  // a and c, so two are kept, d makes one new and b is the one gone.
  std::set_intersection(foo.begin(), foo.end(), again.begin(), again.end(), std::inserter(shared, shared.end()));
  EXPECT_EQ(shared.size(), 2u);
  EXPECT_EQ(run.KeptGuids(), 2u);
  EXPECT_EQ(run.NewGuids(), 1u);
  EXPECT_EQ(run.GoneComponents(), 1u);

  const std::vector<std::string> summary = run.Summary(project);
  // The search for the closing line starts at this heading because the failed Bar puts a comment
  // of its own, with its own "-->", at the top of the summary.
  const auto refsStart =
      std::find(summary.begin(), summary.end(),
                "<!-- Add these Component definitions to your Wix Project in the Features sections... ");
  const auto close = std::find(refsStart, summary.end(), "-->");
  ASSERT_NE(close, summary.end());
  // The GUID line is read through close + 1, so that position must exist before it is
  // dereferenced.
  ASSERT_NE(close + 1, summary.end());
  EXPECT_EQ(*(close + 1), "<!-- Component GUIDs: 2 kept, 0 changed, 1 new; components of the earlier fragments gone: 1 -->");
  EXPECT_EQ(*(close + 2), " ");
  EXPECT_TRUE(CompletionMessage(3, true).ends_with(
      "\r\nYou can run this process again and again: components found before keep their GUIDs."));
  EXPECT_EQ(CompletionMessage(3, false), CompletionMessage(3));

  // Without the option the summary is the Part's.
  run.Start(false);
  ASSERT_TRUE(Folder(run, "Foo", Output("Foo", {"a"})));
  EXPECT_EQ(run.Summary(project), SummaryLines(refs, run.Commands(), project));
}

TEST_F(HarvestOptionsTest, ComponentGroupsReplaceTheReferencesInTheSummary) {
  THarvestOptions groups;
  groups.ComponentGroups = true;
  THarvestRun run(refs, THarvestRun::TGoal::kWrite);
  run.Start(false, groups);
  ASSERT_TRUE(Folder(run, "Foo", Output("Foo", {"a", "b"})));
  // Output without a Fragment to hold a group: its references stand in the summary.
  ASSERT_TRUE(Folder(run, "Bar", {"<Wix><Component Id=\"c\" Guid=\"PUT-GUID-HERE\" /></Wix>"}));
  // Two references from Foo and one from Bar: grouping changes what the summary shows, not what is
  // collected in refs.
  EXPECT_EQ(refs.size(), 3u);
  const std::vector<std::string> summary = run.Summary(project);
  EXPECT_EQ(std::vector<std::string>(summary.begin(), summary.begin() + 4),
            (std::vector<std::string>{
                "<!-- Add these Component definitions to your Wix Project in the Features sections... ",
                "      <ComponentGroupRef Id=\"fragment_Foo\" />", "      <ComponentRef Id=\"Bar_c\" />", "-->"}));
  // The group must stand inside the Fragment but after the DirectoryRef, and it lists the ids with
  // the folder's prefix, as component1 becomes Foo_component1.
  EXPECT_NE(Fragment("Foo").find("    </DirectoryRef>\r\n"
                                 "      <ComponentGroup Id=\"fragment_Foo\">\r\n"
                                 "          <ComponentRef Id=\"Foo_component1\" />\r\n"
                                 "          <ComponentRef Id=\"Foo_component2\" />\r\n"
                                 "      </ComponentGroup>\r\n"
                                 "  </Fragment>\r\n"),
            std::string::npos)
      << Fragment("Foo");
}

TEST(ComponentGroupId, IsThePrefixAndTheIdSafeBaseName) {
  EXPECT_EQ(ComponentGroupId("fragment_", "Foo"), "fragment_Foo");
  // The base name is made id-safe first, 2nd-Part giving _2nd_Part, and the prefix is put before
  // that, hence the two underscores.
  EXPECT_EQ(ComponentGroupId("fragment_", "2nd-Part"), "fragment__2nd_Part");
  EXPECT_EQ(ComponentGroupId("fragment_", "Program Files"), "fragment_Program_Files");
  EXPECT_EQ(ComponentGroupId("", "2nd"), "_2nd");
  EXPECT_EQ(ComponentGroupId("my frag-", "Foo"), "my_frag_Foo");
  // The joined id is checked as well: a prefix that starts with a digit gets an underscore in
  // front.
  EXPECT_EQ(ComponentGroupId("1_", "Foo"), "_1_Foo");
}

// The check reads the files in place and leaves the folder exactly as it was: no fragment,
// no temporary file.
TEST_F(HarvestOptionsTest, CheckWritesNothing) {
  THarvestOptions keep;
  keep.KeepGuids = true;
  // A writing run lays down the fragment of Foo that the check is then compared with.
  THarvestRun write(refs, THarvestRun::TGoal::kWrite);
  write.Start(false, keep);
  ASSERT_TRUE(Folder(write, "Foo", Output("Foo", {"a"})));
  // Pairs each name directly in the work folder with its content, so a changed file shows as well
  // as an added one. Folders count by name alone.
  const auto listing = [&] {
    std::set<std::pair<std::string, std::string>> entries;
    for (const auto& entry : fs::directory_iterator(work.Path()))
      entries.emplace(entry.path().filename().string(), entry.is_regular_file() ? ReadFile(entry.path().string()) : "");
    return entries;
  };
  const auto before = listing();

  THarvestRun check(refs, THarvestRun::TGoal::kCheck);
  check.Start(false, keep);
  ASSERT_TRUE(Folder(check, "Foo", Output("Foo", {"a"})));
  ASSERT_TRUE(Folder(check, "Bar", Output("Bar", {"x"})));
  // Commit is called on the checking run too, to show that it puts nothing in place there.
  check.Commit();
  EXPECT_EQ(listing(), before);
  ASSERT_EQ(check.Checks().size(), 2u);
  // Foo was harvested from the same output with its GUIDs kept, so nothing differs. Bar has no
  // fragment on disk yet and counts as new.
  EXPECT_EQ(check.Checks()[0].Outcome, TFragmentCheck::TOutcome::kSame);
  EXPECT_EQ(check.Checks()[0].Folder, work / "Src/Foo");
  EXPECT_EQ(check.Checks()[1].Outcome, TFragmentCheck::TOutcome::kNew);
  EXPECT_EQ(check.Checks()[1].FragmentFile, work / "fragment_Bar.wxs");

  // A new start empties the list of checks, so index 0 below is the second look at Foo.
  check.Start(false, keep);
  ASSERT_TRUE(Folder(check, "Foo", Output("Foo", {"a", "b"})));
  // The added subfolder and its file are reported as paths that begin with the harvested folder's
  // name. The slash operator binds tighter than plus, so the folder path is joined before the text
  // around it.
  EXPECT_EQ(
      CheckReportLines(check.Checks()[0]),
      (std::vector<std::string>{"fragment_Foo.wxs (" + work / "Src/Foo" + "):", "+ Foo\\b\\", "+ Foo\\b\\f.txt"}));
  EXPECT_EQ(listing(), before);
}

}  // namespace
