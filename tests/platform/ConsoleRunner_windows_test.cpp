// The console runner on Windows with real child processes: the test child, which prints,
// reads, waits, starts a child of its own and exits as its arguments say.
#include "platform/ConsoleRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/CurrentFolder.h"
#include "platform/ProgramPath.h"
#include "platform/windows/Text.h"
#include "tests/common/TempFolder.h"
#include "tests/common/WindowsProcess.h"
#include "tests/platform/RecordingRunner.h"

namespace {

using namespace std::chrono_literals;
using platform::ConsoleRunner;
using platform::FindProgram;
using testing_support::OwnFolder;
using testing_support::TempFolder;

// The value is above the range of a signed int, so the cast makes it negative; it compares equal
// to the int in ExitStatus::Code, while Text() shows the same bits as 0xC000013A.
constexpr int StoppedExitCode = static_cast<int>(0xC000013A);

using testing_support::Runner;

using Events = std::vector<std::string>;

// True when the process has ended within ten seconds (or is gone already).
bool ProcessEnds(unsigned long pid) {
  // SYNCHRONIZE is the one right a wait needs. A process that is gone can't be opened, so a null
  // handle counts as ended.
  const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!process) return true;
  const bool ended = ::WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return ended;
}

// An event is "0:" with a whole line, "1:" with the beginning of a line not yet ended, "error:"
// with a message, or "end".
TEST(WindowsConsoleRunner, SplitsLinesAtLfCrAndCrLfAndDropsNul) {
  Runner runner;
  // The bytes are a LF, b CR, c CR LF, d LF, a bare LF, then a NUL b LF. CR LF must count as one
  // line end, or an empty line would follow "c"; the bare LF does give an empty line, and the NUL
  // vanishes to leave "ab".
  EXPECT_EQ(runner.Run("quarnel_test_child bytes 610A620D630D0A640A0A6100620A"),
            (Events{"0:a", "0:b", "0:c", "0:d", "0:", "0:ab", "end"}));
}

TEST(WindowsConsoleRunner, LastLineWithoutLineEndComesAfterTheChildEnded) {
  Runner runner;
  // "y" has no line end, so it is shown first as a beginning and becomes a whole line only when
  // the child's end shows that nothing more can follow.
  EXPECT_EQ(runner.Run("quarnel_test_child out x raw y"), (Events{"0:x", "1:y", "0:y", "end"}));
}

TEST(WindowsConsoleRunner, StandardErrorSharesTheStream) {
  Runner runner;
  EXPECT_EQ(runner.Run("quarnel_test_child out out err err out out2"), (Events{"0:out", "0:err", "0:out2", "end"}));
}

// Code 70000 doesn't fit in 8 or 16 bits, so it shows that the exit code isn't cut down on its way
// to Code and Text().
TEST(WindowsConsoleRunner, EndEventTellsTheExitCode) {
  struct Case {
    const char* command;
    int code;
    const char* text;
  } cases[] = {
      {"quarnel_test_child", 0, "exit code 0"},
      {"quarnel_test_child out x exit 3", 3, "exit code 3"},
      {"quarnel_test_child exit 255", 255, "exit code 255"},
      {"quarnel_test_child exit 70000", 70000, "exit code 70000"},
  };
  for (const Case& c : cases) {
    // A Runner keeps its events from one Run to the next, so each case takes a new one.
    Runner runner;
    runner.Run(c.command);
    EXPECT_EQ(runner.lastStatus.Code, c.code) << c.command;
    EXPECT_EQ(runner.lastStatus.Signal, 0) << c.command;
    EXPECT_EQ(runner.lastStatus.Text(), c.text) << c.command;
    EXPECT_EQ(runner.lastStatus.Succeeded(), c.code == 0) << c.command;
  }
}

// The child writes "abc" without a line end and then waits for input. Only the "1:" event can
// trigger the answer, so a runner that held back unfinished lines would leave both sides waiting.
// The child's "got go" then completes the same line, hence "abcgot go".
TEST(WindowsConsoleRunner, LineInTwoPiecesGivesItsBeginningThenTheWholeLine) {
  Runner runner;
  runner.onLine = [&](const std::string&, int type) {
    if (type == 1) runner.Get().SendLine("go");  // the child goes on once it reads this
  };
  EXPECT_EQ(runner.Run("quarnel_test_child raw abc read"), (Events{"1:abc", "0:abcgot go", "end"}));
}

TEST(WindowsConsoleRunner, InputToOutputShowsSentLines) {
  Runner runner({0, 0, true});
  // Start is called directly, not through Run, because the line must be sent between the start and
  // the wait for the end. The third setting makes the sent "hi" an output line of its own, ahead
  // of the child's reply.
  runner.Get().Start("quarnel_test_child read", {0, 0, true});
  runner.Get().SendLine("hi");
  EXPECT_TRUE(runner.WaitFor([&] { return runner.Ended(); }));
  EXPECT_EQ(runner.events, (Events{"0:hi", "0:got hi", "end"}));
}

TEST(WindowsConsoleRunner, CommandLineReachesTheChildUnchangedWithNoInterpreter) {
  Runner runner;
  // With no shell between, >, |, %PATH% and ^ arrive as plain arguments. Only the usual quoting
  // rules apply: quotes hold C:\My Folder together, without them it splits in two, and \" inside
  // quotes is a literal quote.
  EXPECT_EQ(runner.Run("quarnel_echo_args a > b | c %PATH% ^& -d \"C:\\My Folder\" C:\\My Folder \"q\\\"d\""),
            (Events{"0:[a]", "0:[>]", "0:[b]", "0:[|]", "0:[c]", "0:[%PATH%]", "0:[^&]", "0:[-d]", "0:[C:\\My Folder]",
                    "0:[C:\\My]", "0:[Folder]", "0:[q\"d]", "end"}));
}

TEST(WindowsConsoleRunner, ProgramThatDoesNotExistGivesAnErrorAndNoEnd) {
  Runner runner;
  EXPECT_EQ(runner.Run("no-such-program-here -d x"), (Events{"error:no-such-program-here -d x doesn't exist."}));
  EXPECT_FALSE(runner.Get().Running());
  // The first error is still in the list because events add up over runs. Here ">" is looked up as
  // a program name and not taken as a redirection.
  EXPECT_EQ(runner.Run("> x"), (Events{"error:no-such-program-here -d x doesn't exist.", "error:> x doesn't exist."}));
}

TEST(WindowsConsoleRunner, ManyLinesArriveInOrderWithOneEnd) {
  Runner runner;
  Events lines;
  // Where the output is cut between two reads varies from run to run, so "1:" beginnings may turn
  // up anywhere and are left out before counting.
  for (const std::string& event : runner.Run("quarnel_test_child lines 20000"))
    if (!event.starts_with("1:")) lines.push_back(event);
  // 20000 lines and one "end". The assertion stops the test here on a wrong count, so the loop
  // below can't index past the end.
  ASSERT_EQ(lines.size(), 20001u);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(lines[i], "0:" + std::to_string(i + 1));
  EXPECT_EQ(lines.back(), "end");
}

// Read on the calling thread (StartHere, ReadHere): every line in order, then the end, all
// before ReadHere returns; a Stop from another thread ends the read.
TEST(WindowsConsoleRunner, ReadHereDeliversOnTheCallingThreadAndStops) {
  platform::TaskQueue queue;
  Events events;
  int code = 0;
  std::function<void()> onFirst;
  const std::thread::id caller = std::this_thread::get_id();
  // The callbacks capture the queue, events, code and onFirst by reference, so the runner is
  // declared after them and destroyed before them. The first callback stays null, as the lines
  // come in batches through the last one.
  ConsoleRunner runner(queue.Dispatcher(),
                       ConsoleRunner::Events{nullptr,
                                             [&](const platform::ExitStatus& status) {
                                               events.push_back("end");
                                               code = status.Code;
                                             },
                                             [&](const std::string& message) { events.push_back("error:" + message); },
                                             [&](const platform::OutputBatch& lines) {
                                               EXPECT_EQ(std::this_thread::get_id(), caller);
                                               for (std::size_t i = 0; i < lines.Count(); ++i)
                                                 events.push_back("0:" + std::string(lines.Line(i)));
                                               // The exchange empties onFirst before calling it, so
                                               // it runs for the first batch only. In the first
                                               // half of the test it is empty and nothing is
                                               // called.
                                               if (onFirst) std::exchange(onFirst, nullptr)();
                                             }});
  runner.StartHere("quarnel_test_child lines 20000", {});
  // ReadHere blocks until the end event has been delivered; the function passed to it lets the
  // queue's pending work run on this same thread.
  runner.ReadHere([&] { queue.RunPending(); });
  ASSERT_EQ(events.size(), 20001u);
  for (int i = 0; i < 20000; ++i) ASSERT_EQ(events[i], "0:" + std::to_string(i + 1));
  EXPECT_EQ(events.back(), "end");

  events.clear();
  // The callback joins the thread that calls Stop, so the reading thread is blocked until Stop
  // returns. Stop must therefore not wait for the reader, or both would hang.
  onFirst = [&] { std::thread([&] { runner.Stop(); }).join(); };
  // The same runner starts a second child, which is allowed once the first has ended.
  runner.StartHere("quarnel_test_child out a sleep 60000", {});
  runner.ReadHere([&] { queue.RunPending(); });
  EXPECT_EQ(events, (Events{"0:a", "end"}));
  EXPECT_EQ(code, StoppedExitCode);
}

TEST(WindowsConsoleRunner, OutputInTheConsoleCodePageBecomesTheProgramsText) {
  Runner runner;
  runner.Run("quarnel_test_child bytes 41820A");  // "A" and 0x82, which is no ASCII
  const std::string expected = "0:" + platform::windows::FromCodePage("A\x82", ::GetOEMCP());
  // Makes sure that the conversion changes the byte; otherwise the next check would also pass for
  // a runner that handed bytes through untouched.
  EXPECT_NE(expected, "0:A\x82");
  EXPECT_EQ(runner.events, (Events{expected, "end"}));
}

// Each line on its own: well-formed UTF-8 as it stands (a harvester writing UTF-8), any
// other line in the console's code page (one writing that), in batches too.
TEST(WindowsConsoleRunner, UtfEightLinesStandAndOthersAreReadInTheConsoleCodePage) {
  const std::string oem = platform::windows::FromCodePage("\x82", ::GetOEMCP());
  ASSERT_NE(oem, "\x82");  // 0x82 is no UTF-8: in the OEM code page 437, "é"
  // The lines are C3A9, 82, 41 E282AC, F09F9880 (ended by a lone CR) and 41 82 C3A9. The last
  // mixes a stray 0x82 with a valid UTF-8 pair: the choice is made for the whole line, so the pair
  // too is read in the code page.
  const std::string command = "quarnel_test_child bytes C3A90A820A41E282AC0AF09F98800D4182C3A90A";
  Runner runner;
  EXPECT_EQ(runner.Run(command),
            (Events{"0:\xC3\xA9", "0:" + oem, "0:A\xE2\x82\xAC", "0:\xF0\x9F\x98\x80",
                    "0:" + platform::windows::FromCodePage("A\x82\xC3\xA9", ::GetOEMCP()), "end"}));

  platform::TaskQueue queue;
  std::vector<std::string> lines;
  bool ended = false;
  platform::ConsoleRunner::Events events;
  // A batch gives its lines by index; each is copied into a string of its own so that it can be
  // compared after the callback has returned.
  events.OnLines = [&](const platform::OutputBatch& batch) {
    for (std::size_t i = 0; i < batch.Count(); ++i) lines.emplace_back(batch.Line(i));
  };
  events.OnTerminated = [&](const platform::ExitStatus&) { ended = true; };
  ConsoleRunner batched(queue.Dispatcher(), events);
  batched.Start(command, {});
  ASSERT_TRUE(queue.RunUntil([&] { return ended; }, 20s));
  EXPECT_EQ(lines, (std::vector<std::string>{"\xC3\xA9", oem, "A\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                             platform::windows::FromCodePage("A\x82\xC3\xA9", ::GetOEMCP())}));
}

TEST(WindowsConsoleRunner, EndsWhenTheChildEndsThoughItsChildHoldsTheOutput) {
  // The grandchild inherits the output, so the stream stays open after the child has gone. Waiting
  // for the end of the stream would hold back the end event for as long as the grandchild lives.
  Runner runner;
  // The end comes though the grandchild sleeps for a minute (and may print its id first).
  const Events events = runner.Run("quarnel_test_child out started tree");
  ASSERT_GE(events.size(), 2u);
  ASSERT_LE(events.size(), 3u);
  EXPECT_EQ(events.front(), "0:started");
  EXPECT_EQ(events.back(), "end");
  EXPECT_EQ(runner.lastStatus.Code, 0);
}

TEST(WindowsConsoleRunner, TimeLimitsEndTheChild) {
  // Each round sets one of the two limits and leaves the other at 0, which sets no limit, so each
  // must end the child by itself.
  for (const ConsoleRunner::Settings settings : {ConsoleRunner::Settings{1, 0}, ConsoleRunner::Settings{0, 1}}) {
    Runner runner(settings);
    EXPECT_EQ(runner.Run("quarnel_test_child out a sleep 60000"), (Events{"0:a", "end"}));
    EXPECT_EQ(runner.lastStatus.Code, StoppedExitCode);
    EXPECT_EQ(runner.lastStatus.Text(), "exit code 0xC000013A");
  }
}

TEST(WindowsConsoleRunner, StopEndsTheChildAndWhatItStarted) {
  Runner runner;
  unsigned long grandchild = 0;
  runner.onLine = [&](const std::string& line, int type) {
    // The id may first come as the beginning of a line with digits still missing; only a whole
    // line is parsed.
    if (type != 0) return;
    grandchild = std::stoul(line);
    runner.Get().Stop();
  };
  EXPECT_EQ(runner.Run("quarnel_test_child tree sleep 60000").back(), "end");
  EXPECT_EQ(runner.lastStatus.Code, StoppedExitCode);
  ASSERT_NE(grandchild, 0u);
  // Stop must reach the grandchild as well, which would otherwise sleep on after the child's end.
  EXPECT_TRUE(ProcessEnds(grandchild));
}

TEST(WindowsConsoleRunner, DestroyingItEndsTheChildAndDropsItsEvents) {
  Runner runner;
  unsigned long child = 0;
  runner.onLine = [&](const std::string& line, int) { child = std::stoul(line); };
  runner.Get().Start("quarnel_test_child pid sleep 60000", {});
  ASSERT_TRUE(runner.WaitFor([&] { return child != 0; }));
  runner.Destroy();
  EXPECT_TRUE(ProcessEnds(child));
  // The id line is the sole event: a child ended by the destruction reports no "end".
  EXPECT_EQ(runner.events, Events{"0:" + std::to_string(child)});
}

TEST(WindowsConsoleRunner, StartWhileRunningIsRefused) {
  Runner runner;
  runner.Get().Start("quarnel_test_child sleep 60000", {});
  // The refusal comes as an exception, and the first child keeps running, so it still has to be
  // stopped and its end waited for.
  EXPECT_THROW(runner.Get().Start("quarnel_echo_args x", {}), std::logic_error);
  runner.Get().Stop();
  EXPECT_TRUE(runner.WaitFor([&] { return runner.Ended(); }));
}

// A current folder and PATH of the test's own, both restored after.
class SearchScope {
 public:
  explicit SearchScope(const std::wstring& path) : oldFolder_(platform::CurrentFolder()) {
    wchar_t old[32767];
    // The result is the length without the closing null when the value fits, and the size needed
    // when it doesn't; only a result below 32767 is a length to copy.
    const DWORD length = ::GetEnvironmentVariableW(L"PATH", old, 32767);
    oldPath_.assign(old, length < 32767 ? length : 0);
    ::SetEnvironmentVariableW(L"PATH", path.c_str());
    platform::SetCurrentFolder(folder_.Path());
  }
  ~SearchScope() {
    // This runs before folder_ is destroyed. Windows doesn't remove a folder that is a process's
    // current one, so the process must leave it first.
    platform::SetCurrentFolder(oldFolder_);
    ::SetEnvironmentVariableW(L"PATH", oldPath_.c_str());
  }
  const TempFolder& Folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::string oldFolder_;
  std::wstring oldPath_;
};

TEST(WindowsFindProgram, SearchesAsWindowsSearchesAProgramNamedWithoutAFolder) {
  TempFolder onPath;
  // PATH now holds this one folder, so whatever is found elsewhere comes from the program's own
  // folder, the current folder or the system's folders.
  SearchScope scope(platform::windows::Wide(onPath.Path()));
  const std::string own = OwnFolder() + "\\quarnel_echo_args.exe";
  const auto copyTo = [&](const std::string& path) {
    return ::CopyFileW(platform::windows::Wide(own).c_str(), platform::windows::Wide(path).c_str(), FALSE) != 0;
  };
  ASSERT_TRUE(copyTo(scope.Folder() / "here.exe"));
  ASSERT_TRUE(copyTo(onPath / "far.exe"));
  ASSERT_TRUE(copyTo(scope.Folder() / "quarnel_echo_args.exe"));
  EXPECT_EQ(FindProgram("quarnel_echo_args"), own);  // the own folder before the current one
  EXPECT_EQ(FindProgram("quarnel_echo_args.exe"), own);
  EXPECT_EQ(FindProgram("here"), platform::CurrentFolder() + "\\here.exe");
  EXPECT_EQ(FindProgram("far"), onPath / "far.exe");
  wchar_t system[MAX_PATH];
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  // Found although PATH no longer names the system folder, which shows that the system folders are
  // searched in their own right.
  EXPECT_EQ(FindProgram("cmd"), platform::windows::Utf8(std::wstring_view(system, length)) + "\\cmd.exe");
  EXPECT_EQ(FindProgram("not-a-program"), "");
  EXPECT_EQ(FindProgram(""), "");
  // A name with a folder stands as it is; a folder is no program.
  EXPECT_EQ(FindProgram(scope.Folder() / "here.exe"), scope.Folder() / "here.exe");
  // A name with a folder gets no ".exe" added, so "here" isn't found though here.exe lies in that
  // folder.
  EXPECT_EQ(FindProgram(scope.Folder() / "here"), "");
  std::filesystem::create_directory(scope.Folder() / "folder.exe");
  EXPECT_EQ(FindProgram("folder.exe"), "");

  Runner runner;
  // Starting a child uses the same search: "far" exists only in the PATH folder, as a copy of the
  // program that echoes its arguments.
  EXPECT_EQ(runner.Run("far \"on path\""), (Events{"0:[on path]", "end"}));
}

}  // namespace
