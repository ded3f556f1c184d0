// quarnel against what can tear a set of fragments or write where it should not: a kill
// among the commit's renames, a second run in the folder, links at fragment paths and links
// back up among the source folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/common/RunCaptured.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WixSupport.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::ElementIds;
using testing_support::Guids;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunCaptured;
using testing_support::ScopedEnv;
using testing_support::TempFolder;
using testing_support::WriteFile;

const std::string Bin = QUARNEL_BIN_DIR;
const std::vector<std::string> Names = {"A", "B", "C"};

// What stands in the project folder apart from the sources: the fragments, and any
// temporary file or commit record.
std::set<std::string> Leftovers(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (name.starts_with(".qtmp-") || name == ".qcommit") names.insert(name);
  }
  return names;
}

// A project folder with Product.wxs and the source Src/A, Src/B, Src/C, a file each.
class CommitSafety : public testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : Names) {
      fs::create_directories(project + "/Src/" + name);
      WriteFile(project + "/Src/" + name + "/" + name + ".txt", name);
    }
    WriteFile(project + "/Product.wxs", "");
  }
  ProgramResult Quarnel(std::vector<std::string> args) {
    args.insert(args.begin(), {Bin + "/quarnel", "--project", "Product.wxs"});
    return RunCaptured(args, project);
  }
  // The GUIDs of the three fragments, one set.
  std::set<std::string> FragmentGuids() const {
    std::set<std::string> all;
    for (const std::string& name : Names)
      for (const std::string& guid : Guids(ReadFile(project + "/fragment_" + name + ".wxs"))) all.insert(guid);
    return all;
  }
  std::string Fragment(const std::string& name) const { return ReadFile(project + "/fragment_" + name + ".wxs"); }

  TempFolder base;
  const std::string project = base / "Wix";
};

// A run ended outright just before each rename of its commit (and after the last): the
// next run in the folder, before anything else, puts the rest of that run's fragments in
// place and says so, so that the folder holds the fragments of one whole run.
TEST_F(CommitSafety, KillAtEachRenameIsCompletedByTheNextRun) {
  for (int killAt = 1; killAt <= 4; ++killAt) {
    SCOPED_TRACE(killAt);
    ASSERT_EQ(Quarnel({"--source", "Src"}).exitCode, 0);
    const std::set<std::string> first = FragmentGuids();
    {
      const ScopedEnv kill("QUARNEL_COMMIT_KILL_AT", std::to_string(killAt));
      ASSERT_EQ(Quarnel({"--source", "Src", "--jobs", "8"}).exitCode, 137);
    }
    const std::set<std::string> left = Leftovers(project);
    EXPECT_EQ(left.count(".qcommit"), 1u);
    EXPECT_EQ(left.size(), 1u + 3 - std::min(killAt - 1, 3));  // the record and the files not yet renamed
    // A check leaves the record where it is, and says so.
    const ProgramResult check = Quarnel({"--folder", "Src/Missing", "--check"});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.err.find("quarnel: A harvest was cut off here while its fragments went into place"),
              std::string::npos)
        << check.err;
    EXPECT_EQ(Leftovers(project), left);
    // A run that harvests nothing: what it finds is the completed commit alone.
    const ProgramResult next = Quarnel({"--folder", "Src/Missing"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    const int completed = 3 - std::min(killAt - 1, 3);
    if (completed > 0)
      EXPECT_NE(next.err.find("quarnel: Completed the commit of an earlier harvest that was cut off: " +
                              std::to_string(completed) + " fragment file"),
                std::string::npos)
          << next.err;
    else
      EXPECT_EQ(next.err.find("Completed the commit"), std::string::npos) << next.err;
    EXPECT_TRUE(Leftovers(project).empty());
    // Every fragment is the second run's: none holds a GUID of the first.
    for (const std::string& name : Names) {
      const std::set<std::string> guids = Guids(Fragment(name));
      ASSERT_EQ(guids.size(), 1u) << name;
      EXPECT_EQ(first.count(*guids.begin()), 0u) << name << " is still the first run's";
    }
  }
}

// Two runs started together in one folder: one is refused at once with exit 9 and changes
// nothing; the other's summary names the components its fragments hold.
TEST_F(CommitSafety, TwoRunsAtOnceOneIsRefusedTheOtherIsWhole) {
  // Every harvester waits at the gate, which the test holds until the refused run has ended.
  const std::string gate = project + "/gate";
  WriteFile(gate, "");
  WriteFile(project + "/harvest.sh", "flock \"" + gate + "\" true\nexec " + Bin + "/tallow -nologo -d \"$1\"\n");
  const int gateFd = open(gate.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(gateFd, LOCK_EX), 0);
  const auto start = [&](const std::string& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (output + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (output + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, project.c_str());
    std::vector<std::string> args = {Bin + "/quarnel", "--project", "Product.wxs", "--source", "Src",
                                     "--template",     "sh harvest.sh \"[each_above_path]\""};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  };
  const std::string one = base / "one", two = base / "two";
  const pid_t first = start(one), second = start(two);
  int status = 0;
  const pid_t refused = waitpid(-1, &status, 0);
  ASSERT_TRUE(refused == first || refused == second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
  flock(gateFd, LOCK_UN);
  close(gateFd);
  const pid_t other = refused == first ? second : first;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  const std::string refusedOutput = refused == first ? one : two, otherOutput = refused == first ? two : one;
  EXPECT_EQ(ReadFile(refusedOutput + ".err"), "quarnel: another harvest is running in " + project + "\n");
  EXPECT_EQ(ReadFile(refusedOutput + ".out"), "");
  std::vector<std::string> components;
  for (const std::string& name : Names)
    for (const std::string& id : ElementIds(Fragment(name), "Component")) components.push_back(id);
  ASSERT_EQ(components.size(), 3u);
  std::vector<std::string> summarized;
  for (const std::string& id : ElementIds(ReadFile(otherOutput + ".out"), "ComponentRef")) summarized.push_back(id);
  std::sort(summarized.begin(), summarized.end());
  std::sort(components.begin(), components.end());
  EXPECT_EQ(summarized, components);
  EXPECT_TRUE(Leftovers(project).empty());
}

// A link at a fragment's path, to a file outside the project: refused before any harvester
// runs (exit 6), naming the link and its target; the file it points to, and every other
// fragment, stay as they were.
TEST_F(CommitSafety, LinkAtAFragmentPathIsRefusedAndNothingIsWritten) {
  TempFolder outside;
  const std::string secret = outside / "secret";
  WriteFile(secret, "not a fragment");
  chmod(secret.c_str(), 0600);
  fs::create_symlink(secret, project + "/fragment_B.wxs");
  const ProgramResult result = Quarnel({"--source", "Src"});
  EXPECT_EQ(result.exitCode, 6);
  EXPECT_NE(result.err.find("\"" + project + "/fragment_B.wxs\" is a link to \"" + secret + "\""), std::string::npos)
      << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(secret), "not a fragment");
  struct stat st;
  ASSERT_EQ(stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(fs::is_symlink(project + "/fragment_B.wxs"));
  EXPECT_FALSE(fs::exists(project + "/fragment_A.wxs"));
  EXPECT_TRUE(Leftovers(project).empty());
}

// First-level links that lead back to the source folder or above it are left out and
// named in the summary; a link to a folder beside them is harvested as before.
TEST_F(CommitSafety, LinksBackUpAreNotHarvested) {
  fs::create_directory_symlink("..", project + "/Src/Up");
  fs::create_directory_symlink(".", project + "/Src/Self");
  fs::create_directory_symlink("A", project + "/Src/Beside");
  const ProgramResult result = Quarnel({"--source", "Src"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(fs::exists(project + "/fragment_Up.wxs"));
  EXPECT_FALSE(fs::exists(project + "/fragment_Self.wxs"));
  EXPECT_TRUE(fs::exists(project + "/fragment_Beside.wxs"));
  EXPECT_NE(result.out.find("<!-- These links lead back to the folder they stand in or above it"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("  " + project + "/Src/Up -> " + project + "\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("  " + project + "/Src/Self -> " + project + "/Src\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Src/Beside ->"), std::string::npos);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Earlier fragments that give one GUID to several components (B copied from A), or a GUID
// in lower case: the first component in the list's order keeps a GUID, every later one
// gets a new one, kept GUIDs are written in upper case; folders harvested one after
// another and eight at once give the same.
TEST_F(CommitSafety, KeptGuidsAreUniqueInTheListsOrderAndInRegistryForm) {
  const std::vector<std::string> folders = {"--folder", "Src/A", "--folder", "Src/B", "--folder", "Src/C", "--keep-guids"};
  std::vector<std::string> summaries;
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(jobs);
    std::vector<std::string> args = folders;
    ASSERT_EQ(Quarnel(args).exitCode, 0);
    const std::string guidA = *Guids(Fragment("A")).begin(), guidC = *Guids(Fragment("C")).begin();
    const std::string guidB = *Guids(Fragment("B")).begin();
    WriteFile(project + "/fragment_B.wxs", Replaced(Fragment("B"), guidB, Lower(guidA)));
    WriteFile(project + "/fragment_C.wxs", Replaced(Fragment("C"), guidC, Lower(guidC)));
    args.insert(args.end(), {"--jobs", jobs});
    const ProgramResult result = Quarnel(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Guids(Fragment("A")), std::set<std::string>{guidA});
    EXPECT_EQ(Guids(Fragment("C")), std::set<std::string>{guidC});
    const std::set<std::string> b = Guids(Fragment("B"));
    ASSERT_EQ(b.size(), 1u) << Fragment("B");
    EXPECT_NE(*b.begin(), guidA);
    EXPECT_EQ(Fragment("B").find(Lower(guidA)), std::string::npos);
    EXPECT_NE(result.out.find("<!-- Component GUIDs: 2 kept, 1 changed, 0 new;"), std::string::npos) << result.out;
    summaries.push_back(result.out);
  }
  EXPECT_EQ(summaries[0], summaries[1]);
}

// An earlier fragment that stands there but cannot be read as one: its components get new
// GUIDs, the run succeeds, and both a warning and the summary's GUID line name it.
TEST_F(CommitSafety, AnEarlierFragmentThatCannotBeReadIsNamed) {
  const std::vector<std::string> args = {"--folder", "Src/A", "--folder", "Src/B", "--keep-guids"};
  ASSERT_EQ(Quarnel(args).exitCode, 0);
  const std::string fragment = Fragment("B");
  std::string utf16 = "\xFF\xFE";
  for (const char c : fragment) utf16 += std::string{c, '\0'};
  const std::string path = project + "/fragment_B.wxs";
  struct Case {
    const char* what;
    std::string bytes;  // "": a FIFO
    const char* reason;
  } cases[] = {
      {"UTF-16", utf16, "it is UTF-16 text, not the windows-1252 text of a fragment"},
      {"truncated", fragment.substr(0, fragment.size() / 2), "it ends inside its <Fragment> element (cut short)"},
      {"not XML", "not a fragment\r\n", "it is not XML"},
      {"a FIFO", "", "it is no regular file but a FIFO, a device or a socket"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::set<std::string> before = Guids(Fragment("A"));
    fs::remove(path);
    if (c.bytes.empty())
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    else
      WriteFile(path, c.bytes);
    const ProgramResult result = Quarnel(args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("quarnel: warning: the earlier fragment \"" + path + "\" could not be read: " +
                              c.reason + "; its components get new GUIDs\n"),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.out.find("1 kept, 0 changed, 1 new; components of the earlier fragments gone: 0; " + path +
                              " could not be read (" + c.reason + "), its components got new GUIDs -->"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(Guids(Fragment("A")), before);
    EXPECT_EQ(Guids(Fragment("B")).size(), 1u);
  }
}

}  // namespace
