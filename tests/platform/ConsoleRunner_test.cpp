/*
 * Runs real child processes through ConsoleRunner and compares what comes back with lists of
 * expected events. A line is written as "type:text", with type 0 for a complete line and 1 for the
 * beginning of an unfinished one; "end" and "error:" entries stand for the other two outcomes. The
 * tests cover three ways of delivery: line by line, in batches of complete lines, and read on the
 * calling thread. Where a task queue stands between runner and handlers, it has to be run for the
 * events to arrive. The last part checks program lookup, command-line splitting and output
 * splitting, mostly without a child.
 */
#include "platform/ConsoleRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/CurrentFolder.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"
#include "tests/platform/RecordingRunner.h"

namespace {

using namespace std::chrono_literals;
using platform::ConsoleRunner;
using platform::FindProgram;
using platform::OutputLine;
using testing_support::TempFolder;

using testing_support::Runner;

using Events = std::vector<std::string>;

TEST(ConsoleRunner, SplitsLinesAtLfCrAndCrLf) {
  Runner runner;
  // CR LF counts as one line end, so c gives one line, while the two LFs after d give "d" and then
  // an empty line.
  EXPECT_EQ(runner.Run("sh -c \"printf 'a\\nb\\rc\\r\\nd\\n\\n'\""), (Events{"0:a", "0:b", "0:c", "0:d", "0:", "end"}));
}

TEST(ConsoleRunner, LastLineWithoutLineEndComesAfterTheChildEnded) {
  Runner runner;
  // The y has no line end, so it shows up twice: first as a beginning, "1:y", then as a complete
  // line, "0:y", once no more output can follow, and still before "end".
  EXPECT_EQ(runner.Run("printf \"x\\ny\""), (Events{"0:x", "1:y", "0:y", "end"}));
}

TEST(ConsoleRunner, DropsNulBytes) {
  Runner runner;
  // The NUL vanishes from within "ab", but a line made of nothing except a NUL is still a line and
  // arrives empty.
  EXPECT_EQ(runner.Run("printf \"a\\000b\\n\\000\\n\""), (Events{"0:ab", "0:", "end"}));
}

TEST(ConsoleRunner, StandardErrorSharesTheStream) {
  Runner runner;
  // This order holds dependably only when both streams go into one pipe; with two, the reader
  // could take "err" after "out2".
  EXPECT_EQ(runner.Run("sh -c \"echo out; echo err >&2; echo out2\""), (Events{"0:out", "0:err", "0:out2", "end"}));
}

TEST(ConsoleRunnerTest, EndEventTellsTheExitCodeOrTheSignal) {
  struct Case {
    const char* command;
    int code, signal;
    const char* text;
  } cases[] = {
      {"sh -c \"exit 0\"", 0, 0, "exit code 0"},
      {"sh -c \"echo x; exit 3\"", 3, 0, "exit code 3"},
      {"sh -c \"exit 255\"", 255, 0, "exit code 255"},
      {"sh -c \"kill -TERM $$\"", 0, SIGTERM, "signal 15 (Terminated)"},
      {"sh -c \"kill -KILL $$\"", 0, SIGKILL, "signal 9 (Killed)"},
  };
  for (const Case& c : cases) {
    Runner runner;
    runner.Run(c.command);
    EXPECT_EQ(runner.lastStatus.Code, c.code) << c.command;
    EXPECT_EQ(runner.lastStatus.Signal, c.signal) << c.command;
    EXPECT_EQ(runner.lastStatus.Text(), c.text) << c.command;
    // A child ended by a signal has Code 0 as well, as the two kill cases show, so success has to
    // depend on both fields.
    EXPECT_EQ(runner.lastStatus.Succeeded(), c.code == 0 && c.signal == 0) << c.command;
  }
}

TEST(ConsoleRunner, LineInTwoPiecesGivesItsBeginningThenTheWholeLine) {
  Runner runner;
  runner.onLine = [&](const std::string&, int type) {
    // The child blocks in read until this line is sent, so the run can finish only if "abc" is
    // delivered before its line end exists. It also shows that SendLine may be called from within
    // a handler.
    if (type == 1) runner.Get().SendLine("go");  // the child writes the rest once it reads this
  };
  // The complete line repeats its beginning, so a receiver has to replace the "abc" it already
  // shows, not append "abcdef" to it.
  EXPECT_EQ(runner.Run("sh -c \"printf abc; read x; printf 'def\\n'\""), (Events{"1:abc", "0:abcdef", "end"}));
}

TEST(ConsoleRunner, InputToOutputShowsSentLines) {
  Runner runner({0, 0, true});
  // Start is called directly because the child waits for input that is sent only afterwards. The
  // third option makes sent lines appear among the output, as complete lines ahead of the child's
  // answer.
  runner.Get().Start("sh -c \"read x; echo got $x\"", {0, 0, true});
  runner.Get().SendLine("hi");
  EXPECT_TRUE(runner.WaitFor([&] { return runner.Ended(); }));
  EXPECT_EQ(runner.events, (Events{"0:hi", "0:got hi", "end"}));
}

TEST(ConsoleRunner, NoShellBetween) {
  Runner runner;
  // The redirection, the pipe sign and $HOME reach the program as plain arguments, each of which
  // it prints in brackets; a shell would have acted on them.
  EXPECT_EQ(runner.Run("quarnel_echo_args a > b | c $HOME"),
            (Events{"0:[a]", "0:[>]", "0:[b]", "0:[|]", "0:[c]", "0:[$HOME]", "end"}));
}

TEST(ConsoleRunner, BlanksSplitArgumentsUnlessQuoted) {
  Runner unquoted;
  EXPECT_EQ(unquoted.Run("quarnel_echo_args -d /src/My Folder"),
            (Events{"0:[-d]", "0:[/src/My]", "0:[Folder]", "end"}));
  Runner quoted;
  EXPECT_EQ(quoted.Run("quarnel_echo_args -d \"/src/My Folder\""), (Events{"0:[-d]", "0:[/src/My Folder]", "end"}));
}

TEST(ConsoleRunner, ProgramThatDoesNotExistGivesAnErrorAndNoEnd) {
  Runner runner;
  // The message carries the whole command line, and no "end" follows, so whoever waits for a run
  // to finish has to take an error as its last event too.
  EXPECT_EQ(runner.Run("no-such-program-here -d x"), (Events{"error:no-such-program-here -d x doesn't exist."}));
  EXPECT_FALSE(runner.Get().Running());
}

// A program that is there but that the system cannot run is named with the system's reason,
// not as missing.
TEST(ConsoleRunner, ProgramTheSystemCannotRunGivesTheSystemsReason) {
  const testing_support::TempFolder folder;
  const std::string program = folder / "not-a-program";
  testing_support::WriteFile(program,
                             "\x7f"
                             "garbage, no interpreter line\n");
  // Without the execute bit the lookup would pass the file over and the error would be the one for
  // a missing program. With it, the system itself refuses with ENOEXEC, since the file has neither
  // a binary header nor a #! line.
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  Runner runner;
  EXPECT_EQ(
      runner.Run(program + " -d x"),
      (Events{"error:" + program + " -d x could not be started: " + std::system_category().message(ENOEXEC) + "."}));
  EXPECT_FALSE(runner.Get().Running());
}

TEST(ConsoleRunner, CommandBeginningWithRedirectionCannotStart) {
  Runner runner;
  // The ">" is taken as the program's name, as nothing here interprets redirections.
  EXPECT_EQ(runner.Run("> x"), (Events{"error:> x doesn't exist."}));
}

TEST(ConsoleRunner, EmptyCommandLineDoesNothing) {
  Runner runner;
  runner.Get().Start("", {});
  EXPECT_FALSE(runner.Get().Running());
  // The list holds this run's events alone, so the empty start left neither an error nor an end
  // behind and the runner can still be used.
  EXPECT_EQ(runner.Run("quarnel_echo_args 1"), (Events{"0:[1]", "end"}));
}

TEST(ConsoleRunner, ManyLinesArriveInOrderWithOneEnd) {
  Runner runner;
  Events lines;
  // Beginnings are left out because a read may stop in the middle of a number, at places that
  // differ from run to run. What remains is 20000 complete lines and the end.
  for (const std::string& event : runner.Run("seq 1 20000"))
    if (!event.starts_with("1:")) lines.push_back(event);
  ASSERT_EQ(lines.size(), 20001u);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(lines[i], "0:" + std::to_string(i + 1));
  EXPECT_EQ(lines.back(), "end");
}

// True when a thread of this process other than the calling one waits in the kernel on a
// futex (a condition variable): the runner's reader, held back.
bool ReaderIsHeldBack() {
  const std::string self = std::to_string(gettid());
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    const std::string syscall = testing_support::ReadFile(task.path() / "syscall");
    // The kernel's syscall file begins with the number of the call the thread is blocked in. The
    // blank after the number keeps a longer number with the same first digits from matching.
    if (syscall.starts_with(std::to_string(SYS_futex) + " ")) return true;
  }
  return false;
}

// The bytes a process has written so far.
std::size_t BytesWritten(const std::string& pid) {
  // In /proc/<pid>/io, wchar counts the bytes handed to write calls, including those to a pipe.
  // The 7 skips the label, and stoull stops at the line's end; without the label the result is 0.
  const std::string io = testing_support::ReadFile("/proc/" + pid + "/io");
  const std::size_t at = io.find("wchar: ");
  return at == std::string::npos ? 0 : std::stoull(io.substr(at + 7));
}

// A child faster than its front end waits on its pipe: the runner stops reading while
// a few MiB of lines wait to be handled; what it read until then, and the rest of the
// pipe, still arrive once the front end catches up.
TEST(ConsoleRunner, FastChildWaitsOnItsPipeWhileTheFrontEndIsBehind) {
  TempFolder folder;
  platform::TaskQueue queue;
  std::size_t lines = 0, wrong = 0;  // wrong: lines other than the text, but for the last
  bool ended = false, lastWrong = false;
  const std::string text(40, 'y');
  ConsoleRunner runner(queue.Dispatcher(), ConsoleRunner::Events{[&](const std::string& line, int type) {
                                                                   // Beginnings are partial by nature and would all
                                                                   // count as wrong lines.
                                                                   if (type != 0) return;
                                                                   ++lines;
                                                                   // The stop may cut the last line.
                                                                   wrong += lastWrong;
                                                                   // A mismatch is only noted here and is added when a
                                                                   // further line arrives. If the fifth of ten lines
                                                                   // were damaged, the sixth would raise wrong to 1; if
                                                                   // only the tenth is cut, wrong stays 0.
                                                                   lastWrong = line != text;
                                                                 },
                                                                 [&](const platform::ExitStatus&) { ended = true; },
                                                                 {}});
  const std::string pidFile = folder / "pid";
  // exec puts yes in the shell's place under the same process id, so the id written to the file is
  // that of the process whose bytes are measured.
  runner.Start("sh -c \"echo $$ > " + pidFile + "; exec yes " + text + "\"", {});
  // Nothing is handled meanwhile: the reader stops and the child waits on its full pipe.
  std::string pid;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  bool heldBack = false;
  while (!heldBack && std::chrono::steady_clock::now() < deadline) {
    pid = testing_support::ReadFile(pidFile);
    // The queue must not be run in this loop: handling lines would let the reader go on, and it
    // would never be seen waiting.
    heldBack = !pid.empty() && ReaderIsHeldBack();
  }
  EXPECT_TRUE(heldBack) << "the runner kept reading";
  if (!pid.empty() && pid.back() == '\n') pid.pop_back();
  // Read before Stop, because the entry under /proc goes away with the process.
  const std::size_t written = BytesWritten(pid);
  // yes never ends by itself, so without this the wait for the end below would run into its time
  // limit.
  runner.Stop();
  ASSERT_TRUE(queue.RunUntil([&] { return ended; }, 20s));
  EXPECT_EQ(wrong, 0u);
  // 16 << 20 is 16777216 bytes, about 409200 lines of 40 characters and a line end. An unchecked
  // yes would soon write far more.
  EXPECT_LT(written, std::size_t{16} << 20);  // the queue's few MiB, a read and the pipe
  EXPECT_GT(lines, 0u);
}

// A runner handing complete lines over in batches, recorded as "0:text" per line.
class BatchRunner {
 public:
  BatchRunner()
      : runner_(queue_.Dispatcher(),
                ConsoleRunner::Events{[this](const std::string& line, int type) {
                                        // The prefix "single" matches no expected entry, so a line
                                        // that came through this handler in place of a batch would
                                        // make the comparison fail.
                                        events.push_back("single " + std::to_string(type) + ":" + line);
                                      },
                                      [this](const platform::ExitStatus&) { events.push_back("end"); },
                                      [this](const std::string& message) { events.push_back("error:" + message); },
                                      [this](const platform::OutputBatch& lines) {
                                        ++batches;
                                        for (std::size_t i = 0; i < lines.Count(); ++i)
                                          events.push_back("0:" + std::string(lines.Line(i)));
                                      }}) {}
  Events Run(const std::string& command) {
    runner_.Start(command, {});
    // The events are not cleared between runs, so each object serves one Run: a second would find
    // the earlier "end" in last place and return at once.
    EXPECT_TRUE(queue_.RunUntil(
        [&] { return !events.empty() && (events.back() == "end" || events.back().starts_with("error:")); }, 20s));
    return events;
  }
  Events events;
  int batches = 0;

 private:
  // Declared before the runner, which is built from its dispatcher; as members are destroyed in
  // reverse order, the queue also outlives the runner.
  platform::TaskQueue queue_;
  ConsoleRunner runner_;
};

TEST(ConsoleRunnerBatches, HoldTheCompleteLinesOnly) {
  BatchRunner runner;
  // The pause makes f and g arrive in separate reads. The f alone is not handed over; it comes as
  // "fg" once its line end is there, and h, which has none, comes as a complete line when the
  // output ends.
  EXPECT_EQ(runner.Run("sh -c \"printf 'a\\nb\\rc\\r\\nd\\000e\\n\\nf'; sleep 0.2; printf 'g\\nh'\""),
            (Events{"0:a", "0:b", "0:c", "0:de", "0:", "0:fg", "0:h", "end"}));
}

TEST(ConsoleRunnerBatches, ManyLinesInFewBatchesInOrder) {
  BatchRunner runner;
  const Events events = runner.Run("seq 1 200000");
  ASSERT_EQ(events.size(), 200001u);
  for (int i = 0; i < 200000; ++i) ASSERT_EQ(events[i], "0:" + std::to_string(i + 1));
  EXPECT_EQ(events.back(), "end");
  // 200000 lines in fewer than 2000 batches means more than 100 lines per batch on average.
  EXPECT_LT(runner.batches, 2000);
}

// A child read on the calling thread (StartHere, ReadHere): its events come there as it
// reads, with no thread of the runner's own, and ReadHere returns once the end is in.
class HereRunner {
 public:
  HereRunner()
      : runner_(queue_.Dispatcher(),
                ConsoleRunner::Events{nullptr,
                                      [this](const platform::ExitStatus& status) {
                                        events.push_back("end");
                                        lastStatus = status;
                                      },
                                      [this](const std::string& message) { events.push_back("error:" + message); },
                                      [this](const platform::OutputBatch& lines) {
                                        // Threads are counted while a batch is being handled,
                                        // since a reader thread might be gone again by the time
                                        // Run returns.
                                        threadsSeen = std::max(threadsSeen, Threads());
                                        for (std::size_t i = 0; i < lines.Count(); ++i) {
                                          events.push_back("0:" + std::string(lines.Line(i)));
                                          // The handler gets the recorded form, "0:" and the text,
                                          // so it has to skip two characters to reach the text.
                                          if (onLine) onLine(events.back());
                                        }
                                      }}) {}
  Events Run(const std::string& command) {
    runner_.StartHere(command, {});
    // This thread is busy reading, so the function given to ReadHere runs the queue's waiting
    // tasks meanwhile. The RunPending after it takes what is still queued on return.
    runner_.ReadHere([&] { queue_.RunPending(); });
    queue_.RunPending();
    return events;
  }
  static std::size_t Threads() {
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    // /proc/self/task has one entry per thread of the process.
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
  }
  ConsoleRunner& Get() { return runner_; }
  Events events;
  std::function<void(const std::string&)> onLine;
  platform::ExitStatus lastStatus;
  std::size_t threadsSeen = 0;

 private:
  platform::TaskQueue queue_;
  ConsoleRunner runner_;
};

TEST(ConsoleRunnerHere, DeliversEveryLineInOrderOnTheCallingThreadAlone) {
  HereRunner runner;
  const std::size_t threads = HereRunner::Threads();
  const Events events = runner.Run("seq 1 200000");
  ASSERT_EQ(events.size(), 200001u);
  for (int i = 0; i < 200000; ++i) ASSERT_EQ(events[i], "0:" + std::to_string(i + 1));
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(runner.threadsSeen, threads);  // no reader thread
  EXPECT_FALSE(runner.Get().Running());
  // and runs again
  EXPECT_EQ(runner.Run("quarnel_echo_args 2").back(), "end");
}

TEST(ConsoleRunnerHere, StopFromAnotherThreadEndsTheRead) {
  HereRunner runner;
  // The handler joins the stopping thread, so Stop must return while the reading thread is still
  // inside the handler. If Stop waited for the read to finish, the two would wait for each other
  // for good.
  runner.onLine = [&](const std::string&) { std::thread([&] { runner.Get().Stop(); }).join(); };
  EXPECT_EQ(runner.Run("sh -c \"echo a; exec sleep 30\""), (Events{"0:a", "end"}));
  EXPECT_EQ(runner.lastStatus.Signal, SIGKILL);
}

TEST(ConsoleRunnerHere, AFailingHandlerEndsAndReapsTheChildAndGoesOnToTheCaller) {
  HereRunner runner;
  pid_t child = 0;
  runner.onLine = [&](const std::string& line) {
    // The shell prints its own id with $$, and exec keeps that id for sleep; substr(2) drops the
    // "0:" in front of it.
    child = std::stoi(line.substr(2));
    throw std::runtime_error("handler failed");
  };
  EXPECT_THROW(runner.Run("sh -c \"echo $$; exec sleep 30\""), std::runtime_error);
  ASSERT_NE(child, 0);
  // Signal 0 delivers nothing and only asks whether the process id exists. A zombie would still
  // answer with 0, so failure with ESRCH shows that the child was waited for.
  EXPECT_EQ(::kill(child, 0), -1);  // ended and reaped: no zombie left
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(runner.Get().Running());
}

TEST(ConsoleRunnerHere, DestroyingItUnreadEndsAndReapsTheChild) {
  TempFolder folder;
  const std::string pidFile = folder.Path() + "/pid";
  pid_t child = 0;
  {
    platform::TaskQueue queue;
    ConsoleRunner runner(queue.Dispatcher(), {});
    // The id is written under another name and then moved into place, so once the file exists its
    // contents are complete and the loop below can't read it half written.
    runner.StartHere("sh -c \"echo $$ > '" + pidFile + "'.tmp; mv '" + pidFile + "'.tmp '" + pidFile + "'; exec sleep 30\"", {});
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!std::filesystem::exists(pidFile) && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_TRUE(std::filesystem::exists(pidFile));
    // The block ends without a call of ReadHere, which leaves it to the runner's destructor to end
    // the child and wait for it.
    child = std::stoi(testing_support::ReadFile(pidFile));
  }
  EXPECT_EQ(::kill(child, 0), -1);  // no zombie left either
  EXPECT_EQ(errno, ESRCH);
}

TEST(ConsoleRunnerHere, AProgramThatDoesNotExistGivesItsErrorAndNoEnd) {
  HereRunner runner;
  const Events events = runner.Run("quarnel_no_such_program");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].starts_with("error:")) << events[0];
}

TEST(ConsoleRunner, RunsAgainAfterTheEnd) {
  Runner runner;
  runner.Run("quarnel_echo_args 1");
  // The recorded events add up over the runs, so the first run's line and end come ahead of the
  // second's.
  EXPECT_EQ(runner.Run("quarnel_echo_args 2"), (Events{"0:[1]", "end", "0:[2]", "end"}));
}

TEST(ConsoleRunner, EndsWhenTheChildEndsThoughItsChildHoldsTheOutput) {
  Runner runner;
  // The background sleep inherits the write end of the pipe and keeps it open for five seconds, so
  // the end has to follow from the child's exit and not from the end of the output.
  EXPECT_EQ(runner.Run("sh -c \"sleep 5 & echo started\""), (Events{"0:started", "end"}));
}

TEST(ConsoleRunner, TimeAfterBeginningEndsTheChild) {
  Runner runner({1, 0, false});
  // Without exec the shell may run sleep as a child of its own, which can hold the output open
  // after the shell was ended; the end still has to arrive.
  EXPECT_EQ(runner.Run("sh -c \"echo a; sleep 30\""), (Events{"0:a", "end"}));
}

TEST(ConsoleRunner, TimeAfterLastOutputEndsTheChild) {
  // The first limit is off with 0; the second counts from the last output, here the line "a".
  Runner runner({0, 1, false});
  EXPECT_EQ(runner.Run("sh -c \"echo a; sleep 30\""), (Events{"0:a", "end"}));
}

TEST(ConsoleRunner, StopEndsTheChild) {
  Runner runner;
  runner.onLine = [&](const std::string&, int) { runner.Get().Stop(); };
  EXPECT_EQ(runner.Run("sh -c \"echo a; exec sleep 30\""), (Events{"0:a", "end"}));
  EXPECT_EQ(runner.lastStatus.Signal, SIGKILL);
}

TEST(ConsoleRunner, DestroyingItEndsTheChildAndDropsItsEvents) {
  Runner runner;
  pid_t child = 0;
  runner.onLine = [&](const std::string& line, int) { child = std::stoi(line); };
  runner.Get().Start("sh -c \"echo $$; exec sleep 30\"", {});
  ASSERT_TRUE(runner.WaitFor([&] { return child != 0; }));
  // By now the child's id has been recorded. The child is ended by this call, yet no "end" may
  // join the list, as the last check shows.
  runner.Destroy();
  EXPECT_EQ(::kill(child, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(runner.events, Events{"0:" + std::to_string(child)});
}

TEST(ConsoleRunner, StartWhileRunningIsRefused) {
  Runner runner;
  runner.Get().Start("sh -c \"exec sleep 30\"", {});
  // The refused call must leave the first child as it was: Stop still reaches it and its end still
  // arrives.
  EXPECT_THROW(runner.Get().Start("quarnel_echo_args x", {}), std::logic_error);
  runner.Get().Stop();
  EXPECT_TRUE(runner.WaitFor([&] { return runner.Ended(); }));
}

// Runs a test body in a temporary current folder with PATH set, restoring both after.
class SearchScope {
 public:
  explicit SearchScope(const char* path) : path_("PATH", path), oldFolder_(platform::CurrentFolder()) {
    platform::SetCurrentFolder(folder_.Path());
  }
  // This body runs before the members are destroyed, so the process has left the temporary folder
  // before folder_ goes.
  ~SearchScope() { platform::SetCurrentFolder(oldFolder_); }
  const TempFolder& Folder() const { return folder_; }

 private:
  // The order of the members matters: PATH is set first, then the folder is made, and the old
  // current folder is noted before the constructor's body changes it.
  testing_support::ScopedEnv path_;
  TempFolder folder_;
  std::string oldFolder_;
};

void WriteScript(const std::string& path, const std::string& output) {
  // The #! line is what lets the system run the file directly, as no shell stands between the
  // runner and the program.
  testing_support::WriteFile(path, "#!/bin/sh\necho " + output + "\n");
  ::chmod(path.c_str(), 0755);
}

TEST(FindProgram, SearchesTheOwnFolderThenTheCurrentFolderThenPath) {
  SearchScope scope("/usr/bin:/bin");
  const std::string own = std::string(QUARNEL_BIN_DIR) + "/quarnel_echo_args";
  EXPECT_EQ(FindProgram("quarnel_echo_args"), own);
  EXPECT_EQ(FindProgram("quarnel_echo_args.exe"), own);
  EXPECT_EQ(FindProgram("quarnel_echo_args.EXE"), own);
  WriteScript(scope.Folder() / "quarnel_echo_args", "current");
  WriteScript(scope.Folder() / "here", "current");
  // A program of the same name now lies in the current folder as well, and the one in the own
  // folder still wins.
  EXPECT_EQ(FindProgram("quarnel_echo_args"), own);
  EXPECT_EQ(FindProgram("here"), "./here");
  EXPECT_EQ(FindProgram("here.exe"), "./here");
  // /usr/bin comes first in PATH, but some systems have sh only in /bin, so the expected path
  // depends on the machine.
  EXPECT_EQ(FindProgram("sh"), access("/usr/bin/sh", X_OK) == 0 ? "/usr/bin/sh" : "/bin/sh");
  EXPECT_EQ(FindProgram("not-a-program"), "");
  EXPECT_EQ(FindProgram(""), "");
}

TEST(FindProgram, TakesANameWithAFolderAsItStands) {
  SearchScope scope("/usr/bin:/bin");
  testing_support::WriteFile(scope.Folder() / "plain", "not executable");
  EXPECT_EQ(FindProgram("/bin/sh"), "/bin/sh");
  EXPECT_EQ(FindProgram("./plain"), "");
  EXPECT_EQ(FindProgram("/no/such/quarnel_echo_args"), "");
  ::mkdir((scope.Folder() / "folder.exe").c_str(), 0755);
  // A folder normally has its execute bits set and passes an X_OK check, so the lookup has to tell
  // it from a file.
  EXPECT_EQ(FindProgram("folder.exe"), "");
}

TEST(FindProgram, RunsAProgramOfTheCurrentFolder) {
  SearchScope scope("/usr/bin:/bin");
  WriteScript(scope.Folder() / "here", "from-here");
  Runner runner;
  EXPECT_EQ(runner.Run("here.exe"), (Events{"0:from-here", "end"}));
}

struct SplitCase {
  const char* commandLine;
  std::vector<std::string> args;
};

// googletest finds this function through the argument's namespace and prints the command line when
// a case fails.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.commandLine; }

class SplitCommandLines : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLines, FollowTheCRuntimeRules) {
  EXPECT_EQ(platform::SplitCommandLine(GetParam().commandLine), GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(Rules, SplitCommandLines,
                         testing::Values(SplitCase{"", {}}, SplitCase{" \t ", {}}, SplitCase{"p", {"p"}},
                                         SplitCase{"  p  a \t b  ", {"p", "a", "b"}},
                                         SplitCase{"\"C:\\Program Files\\t.exe\" a", {"C:\\Program Files\\t.exe", "a"}},
                                         SplitCase{"p\\\" a", {"p\\ a"}}, SplitCase{"p \"a b\" c", {"p", "a b", "c"}},
                                         SplitCase{"p a\"b c\"d", {"p", "ab cd"}}, SplitCase{"p \"\"", {"p", ""}},
                                         SplitCase{"p \"a\"\"b\"", {"p", "a\"b"}},
                                         SplitCase{"p a\\\\b", {"p", "a\\\\b"}}, SplitCase{"p a\\\"b", {"p", "a\"b"}},
                                         SplitCase{"p a\\\\\\\"b", {"p", "a\\\"b"}},
                                         SplitCase{"p \"a\\\\\" b", {"p", "a\\", "b"}},
                                         SplitCase{"p \"a\\\\\\\\\"", {"p", "a\\\\"}}, SplitCase{"p a\\", {"p", "a\\"}},
                                         SplitCase{"p \"unclosed arg", {"p", "unclosed arg"}}));

struct SplitterCase {
  std::vector<std::string> pieces;
  std::vector<std::string> lines;  // "type:text"
};

// PrintToString escapes control characters, so the CRs, LFs and NULs that make up a case can be
// read in a failure message.
void PrintTo(const SplitterCase& c, std::ostream* os) { *os << testing::PrintToString(c.pieces); }

class SplitOutput : public testing::TestWithParam<SplitterCase> {};

TEST_P(SplitOutput, IntoLinesAndBeginnings) {
  platform::OutputLineSplitter splitter;
  std::vector<OutputLine> lines;
  // Each piece stands for one read. The splitter carries an unfinished line, and a CR at the very
  // end, over to the next piece.
  for (const std::string& piece : GetParam().pieces) splitter.Feed(piece, lines);
  splitter.Finish(lines);
  std::vector<std::string> got;
  for (const OutputLine& l : lines) got.push_back(std::to_string(l.OutputType) + ":" + l.Text);
  EXPECT_EQ(got, GetParam().lines);
}

// The batches hold the same complete lines, and nothing of unfinished ones.
TEST_P(SplitOutput, IntoBatchesOfCompleteLines) {
  platform::OutputLineSplitter splitter;
  platform::OutputBatch batch;
  std::vector<std::string> got;
  const auto take = [&] {
    for (std::size_t i = 0; i < batch.Count(); ++i) got.push_back("0:" + std::string(batch.Line(i)));
    // The batch is used again for the next piece; left uncleared, its lines would be taken twice.
    batch.Clear();
  };
  for (const std::string& piece : GetParam().pieces) {
    splitter.Feed(piece, batch);
    take();
  }
  splitter.Finish(batch);
  take();
  std::vector<std::string> expected;
  // Both tests share one table. For "ab", "cd", "e\n" it lists 1:ab, 1:cd and 0:abcde, of which
  // batches must give only the last.
  for (const std::string& line : GetParam().lines)
    if (line.starts_with("0:")) expected.push_back(line);
  EXPECT_EQ(got, expected);
}

// In "a\r", "\nb\n" the LF that opens the second piece belongs to the CR before it, so no empty
// line appears between a and b. A piece of NULs alone adds no beginning, as there is nothing left
// to show.
INSTANTIATE_TEST_SUITE_P(
    Pieces, SplitOutput,
    testing::Values(SplitterCase{{"a\nb\r\nc\rd"}, {"0:a", "0:b", "0:c", "1:d", "0:d"}},
                    SplitterCase{{"a\r", "\nb\n"}, {"0:a", "0:b"}}, SplitterCase{{"a\r", "\r\n"}, {"0:a", "0:"}},
                    SplitterCase{{"ab", "cd", "e\n"}, {"1:ab", "1:cd", "0:abcde"}},
                    SplitterCase{{"a\nbc", std::string("d\0e", 3), "f\ng"},
                                 {"0:a", "1:bc", "1:de", "0:bcdef", "1:g", "0:g"}},
                    SplitterCase{{"ab", std::string(2, '\0'), "\n"}, {"1:ab", "0:ab"}},
                    SplitterCase{{"\n\n"}, {"0:", "0:"}}, SplitterCase{{"x\n", ""}, {"0:x"}},
                    SplitterCase{{std::string("a\0b\n", 4)}, {"0:ab"}},
                    SplitterCase{{"\r\r\r\nx\r", "\n\0", "y"}, {"0:", "0:", "0:", "0:x", "1:y", "0:y"}}));

// A line that runs on is cut at the longest length; the next line is whole again, and the
// parts of the unfinished line are handed over once each.
TEST(SplitOutput, LineLongerThanTheLongestIsCutAndTheRestDropped) {
  const std::size_t max = platform::MaxOutputLineLength;
  // Three such pieces just pass the longest length. Were it 9, a piece would have 4 characters and
  // the parts would be 4, 4 and 1, with nothing from the fourth and fifth pieces.
  const std::string piece(max / 3 + 1, 'x');
  platform::OutputLineSplitter splitter;
  std::vector<OutputLine> lines;
  for (int i = 0; i < 5; ++i) splitter.Feed(piece, lines);
  splitter.Feed("tail\nnext\n", lines);
  splitter.Finish(lines);
  std::size_t partBytes = 0;
  std::vector<std::size_t> complete;
  for (const OutputLine& l : lines) {
    if (l.OutputType == 1)
      partBytes += l.Text.size();
    else
      complete.push_back(l.Text.size());
  }
  EXPECT_EQ(partBytes, max);  // each byte of the line once, up to the cut
  // The "tail" belongs to the line already cut and is dropped up to its line end; the 4 is the
  // length of "next".
  EXPECT_EQ(complete, (std::vector<std::size_t>{max, 4}));
  EXPECT_EQ(lines.back().Text, "next");

  platform::OutputBatch batch;
  platform::OutputLineSplitter batches;
  for (int i = 0; i < 5; ++i) batches.Feed(piece, batch);
  // This time "next" has no line end, so only Finish can put it into the batch as the second line.
  batches.Feed("tail\nnext", batch);
  batches.Finish(batch);
  ASSERT_EQ(batch.Count(), 2u);
  EXPECT_EQ(batch.Line(0), std::string(max, 'x'));
  EXPECT_EQ(batch.Line(1), "next");
}

}  // namespace
