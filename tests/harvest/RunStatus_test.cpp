/*
 * Checks the texts that tell a user how a harvest is going: grouped numbers, elapsed times, folder
 * names, status lines and the comment left after a stop. The small formatters are tested first,
 * since their results reappear inside the status lines, such as "1,204 lines" and "0:42". Most
 * tests run a table of inputs and exact expected texts, so a change of wording, plural or rounding
 * shows up as a failed row.
 */
#include "harvest/RunStatus.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

namespace {

using std::chrono::milliseconds;

// A side-by-side run: count folders listed, taken of them, underWay of those harvested now.
TParallelProgress Parallel(std::size_t count, std::size_t taken, std::size_t underWay, std::size_t lines,
                           std::string folder = {}, std::size_t folderLines = 0) {
  // Done is not set here. SideBySideStatus gets its figure from the folders taken less those under
  // way: 7 - 4 gives "3 of 10 folders done".
  TParallelProgress progress;
  progress.Count = count;
  progress.Taken = taken;
  progress.UnderWay = underWay;
  progress.Lines = lines;
  progress.Folder = std::move(folder);
  progress.FolderLines = folderLines;
  return progress;
}

TEST(RunStatus, GroupedNumberPutsACommaBetweenGroupsOfThree) {
  const struct {
    std::uint64_t number;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1,000"},
      {1204, "1,204"},
      {12345, "12,345"},
      {100000, "100,000"},
      {1000001, "1,000,001"},
      {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
  };
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.number), c.text) << c.number;
}

// Parts of a second are cut off, not rounded: 59'999 ms is still "0:59". Minutes get two digits
// only once there are hours, hours run on past 24, and a negative time reads as zero.
TEST(RunStatus, ElapsedTextIsMinutesAndSecondsThenHours) {
  const struct {
    long long ms;
    const char* text;
  } cases[] = {
      {0, "0:00"},          {999, "0:00"},          {1000, "0:01"},         {42'900, "0:42"},
      {59'999, "0:59"},     {60'000, "1:00"},       {83'000, "1:23"},       {13 * 60'000 + 5'000, "13:05"},
      {3'599'999, "59:59"}, {3'600'000, "1:00:00"}, {3'723'000, "1:02:03"}, {100LL * 3'600'000, "100:00:00"},
      {-5'000, "0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ElapsedText(milliseconds(c.ms)), c.text) << c.ms;
}

// Slashes at the end are dropped first, so "a/b//" gives "b", while the lone "/" stays. The
// extension is kept.
TEST(RunStatus, FolderNameIsTheLastPartOfThePath) {
  const struct {
    const char* folder;
    const char* name;
  } cases[] = {
      {"/src/Common Files", "Common Files"},
      {"/src/Common Files/", "Common Files"},
      {"/src/Foo.Bar", "Foo.Bar"},
      {"Relative", "Relative"},
      {"a/b//", "b"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderName(c.folder), c.name) << c.folder;
}

// One folder, line or component takes the singular. TakenFolderStatus differs from the other
// lines: it gives the whole path and an ungrouped number, and writes a control character as
// visible text, so that an escape sequence in a folder name stays plain text.
TEST(RunStatus, StatusLinesTellTheFolderTheLinesAndTheTime) {
  const TRunProgress third{3, 10, "Common Files", 1204, milliseconds(42'500)};
  const TRunProgress second{2, 3, "Foo", 1, milliseconds(5'000)};
  const struct {
    std::string text, expected;
  } cases[] = {
      {RunningStatus(third), "Folder 3 of 10: Common Files, 1,204 lines, 0:42"},
      {RunningStatus(second), "Folder 2 of 3: Foo, 1 line, 0:05"},
      {RunningStatus({1, 1, "A", 0, milliseconds(0)}), "Folder 1 of 1: A, 0 lines, 0:00"},
      {DoneStatus(57, 0, milliseconds(83'000)), "Done with 57 components in 1:23"},
      {DoneStatus(1, 0, milliseconds(0)), "Done with 1 component in 0:00"},
      {DoneStatus(0, 2, milliseconds(4'000)), "Done with 0 components in 0:04; 2 folders not harvested"},
      {DoneStatus(12000, 1, milliseconds(790'000)), "Done with 12,000 components in 13:10; 1 folder not harvested"},
      {StoppedStatus(second), "Stopped at folder 2 of 3: Foo, after 0:05"},
      {ErrorStatus(third), "Ended by an error at folder 3 of 10: Common Files, after 0:42"},
      {SideBySideStatus(Parallel(10, 7, 4, 12345), milliseconds(2'000)),
       "3 of 10 folders done, 4 under way, 12,345 lines, 0:02"},  // a missing folder passed over counts as done
      {SideBySideStatus(Parallel(1, 1, 1, 1), milliseconds(0)), "0 of 1 folder done, 1 under way, 1 line, 0:00"},
      {TakenFolderStatus(Parallel(10, 3, 2, 9, "/src/Common Files", 1204)), "[3/10] /src/Common Files: 1204 lines"},
      {TakenFolderStatus(Parallel(1, 1, 1, 0, "/src/a\x1b[2Jb")), "[1/1] /src/a\\x1b[2Jb: 0 lines"},
      {StoppedUnwrittenStatus(milliseconds(5'000)), "Stopped after 0:05; no fragment file was written"},
      {ErrorUnwrittenStatus(milliseconds(61'000)), "Ended by an error after 1:01; no fragment file was written"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(RunStatus, StoppedCommentNamesTheFolderAndStaysAComment) {
  // The words about later folders appear only if some are left: at 2 of 3, but not at 3 of 3.
  EXPECT_EQ(StoppedComment(2, 3, "/src/Foo"),
            "<!-- The harvest was stopped at folder 2 of 3, /src/Foo: no fragment file was written for it nor for the "
            "folders listed after it. -->");
  EXPECT_EQ(StoppedComment(3, 3, "/src/Last"),
            "<!-- The harvest was stopped at folder 3 of 3, /src/Last: no fragment file was written for it. -->");
  // "--" may not stand inside a comment.
  const std::string dashes = StoppedComment(1, 1, "/src/a--b---");
  // The search starts at 4, past the dashes of "<!--". The first "--" found from there must be the
  // one of the closing "-->", three characters before the end.
  EXPECT_EQ(dashes.find("--", 4), dashes.size() - 3) << dashes;
}

}  // namespace
