// quarnel stopped by a signal in the middle of a harvest: it ends the harvester and all it
// started, removes its staged fragments, and exits with 128 plus the signal's number.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/RunCaptured.h"
#include "tests/common/TempFolder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

const std::string Bin = QUARNEL_BIN_DIR;

// Spins until the condition holds, for at most ten seconds.
template <class Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// The processes of a process group that have not ended (zombies have ended).
std::vector<pid_t> LivingMembers(pid_t group) {
  std::vector<pid_t> members;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat;
    try {
      stat = ReadFile(entry.path() / "stat");
    } catch (const std::exception&) {
      continue;  // it ended while its entry was read
    }
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0, pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d %d", &state, &parent, &pgrp) != 3) continue;
    if (pgrp == group && state != 'Z' && state != 'X') members.push_back(std::stoi(name));
  }
  return members;
}

std::vector<std::string> StagedFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with(".qtmp-")) names.push_back(entry.path().filename());
  return names;
}

// A project whose folder A is harvested at once (its fragment is staged) and whose folder
// B's harvester prints the start of a fragment (staged as it comes), starts a child and
// sleeps; quarnel runs in a process group of its own.
class SlowHarvest {
 public:
  SlowHarvest() : project(base.Path()) {
    fs::create_directories(project + "/Src/A");
    fs::create_directories(project + "/Src/B");
    fs::create_directories(project + "/Src/C");
    WriteFile(project + "/Src/A/a.txt", "a");
    WriteFile(project + "/Src/C/c.txt", "c");
    WriteFile(project + "/Product.wxs", "");
    WriteFile(project + "/harvest.sh",
              "case \"$1\" in\n"
              "  */A|*/C) exec " +
                  Bin +
                  "/tallow -nologo -d \"$1\" ;;\n"
                  "esac\n"
                  "echo '<Wix>'\n"
                  "sleep 600 &\n"
                  "echo $$ > " +
                  project +
                  "/harvester.pid\n"
                  "wait\n");
  }
  ~SlowHarvest() {
    if (quarnel > 0) {
      kill(quarnel, SIGKILL);
      waitpid(quarnel, nullptr, 0);
    }
    if (harvester > 0) kill(-harvester, SIGKILL);
  }

  // Starts quarnel on A then B, with the number of folders at once, and waits until B's
  // harvester and its child run and both fragments are staged.
  void Start(const char* jobs = "1") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (project + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (project + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, project.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<std::string> args = {Bin + "/quarnel", "--project",  "Product.wxs",
                                     "--folder",       "Src/A",      "--folder",
                                     "Src/B",          "--template", "sh harvest.sh \"[each_above_path]\"",
                                     "--jobs",         jobs};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&quarnel, argv[0], &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ASSERT_TRUE(WaitFor([&] {
      std::ifstream(project + "/harvester.pid") >> harvester;
      return harvester > 0 && LivingMembers(harvester).size() == 2 && StagedFiles(project).size() == 2;
    })) << "the harvester of B did not start";
  }
  // Sends the signal and gives quarnel's exit code (-1: it was ended by a signal).
  int Stop(int signal, bool toTheGroup) {
    EXPECT_EQ(kill(toTheGroup ? -quarnel : quarnel, signal), 0);
    int status = 0;
    EXPECT_EQ(waitpid(quarnel, &status, 0), quarnel);
    quarnel = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempFolder base;
  const std::string project;
  pid_t quarnel = -1, harvester = -1;
};

TEST(Interrupt, EndsTheHarvesterRemovesStagedFragmentsAndExitsWith128PlusTheSignal) {
  struct Case {
    int signal;
    bool toTheGroup;  // as a terminal sends its Ctrl-C: to quarnel's whole process group
    int exitCode;
    const char* jobs;  // "1": A is done when B starts; "2": A and B start together
  } cases[] = {{SIGINT, true, 130, "1"},
               {SIGTERM, false, 143, "1"},
               {SIGHUP, false, 129, "1"},
               {SIGINT, true, 130, "2"},
               {SIGTERM, false, 143, "2"}};
  for (const Case& c : cases) {
    SlowHarvest run;
    ASSERT_NO_FATAL_FAILURE(run.Start(c.jobs));
    EXPECT_EQ(run.Stop(c.signal, c.toTheGroup), c.exitCode) << c.signal;
    EXPECT_EQ(ReadFile(run.project + "/err"), "quarnel: stopped by signal " + std::to_string(c.signal) +
                                                  "; the harvester was ended and no file was changed.\n");
    EXPECT_EQ(ReadFile(run.project + "/out"), "");
    EXPECT_TRUE(StagedFiles(run.project).empty());
    EXPECT_FALSE(fs::exists(run.project + "/fragment_A.wxs"));
    EXPECT_FALSE(fs::exists(run.project + "/fragment_B.wxs"));
    EXPECT_TRUE(WaitFor([&] { return LivingMembers(run.harvester).empty(); })) << "the harvester's group lives on";
  }
}

// A run killed outright leaves its staged fragment; the next run in the folder removes it.
// While the run is under way a second one in the folder is refused (exit 9) and changes
// nothing, not even what the first has staged.
TEST(Interrupt, NextRunRemovesWhatAKilledRunStagedAndNoneRunsBesideALiveOne) {
  SlowHarvest run;
  ASSERT_NO_FATAL_FAILURE(run.Start());
  const std::vector<std::string> live = StagedFiles(run.project);
  ASSERT_EQ(live.size(), 2u);
  const auto quarnelOnC = [&] {
    return testing_support::RunCaptured({Bin + "/quarnel", "--project", "Product.wxs", "--folder", "Src/C"},
                                        run.project);
  };
  const testing_support::ProgramResult beside = quarnelOnC();
  EXPECT_EQ(beside.exitCode, 9);
  EXPECT_EQ(beside.err, "quarnel: another harvest is running in " + run.project + "\n");
  EXPECT_EQ(StagedFiles(run.project), live);
  EXPECT_FALSE(fs::exists(run.project + "/fragment_C.wxs"));

  EXPECT_EQ(run.Stop(SIGKILL, false), -1);
  kill(-run.harvester, SIGKILL);
  EXPECT_EQ(StagedFiles(run.project), live);  // nothing removed it
  ASSERT_EQ(quarnelOnC().exitCode, 0);
  EXPECT_TRUE(StagedFiles(run.project).empty());
  EXPECT_TRUE(fs::exists(run.project + "/fragment_C.wxs"));
}

}  // namespace
