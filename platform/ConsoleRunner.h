#pragma once
// The console runner: starts a command line as a child process, without a shell, and
// hands its output, line by line, and its end to the front end's thread.
//
// The child's standard output and standard error share one pipe; its standard input is a
// second pipe. A reader thread splits the output into lines (LF, CR and CR LF each end
// one line; NUL bytes are dropped) and queues the events; the front end's dispatcher runs
// them on its own thread, one at a time, in the order produced:
//  - OnLine(text, 0) for every complete line;
//  - OnLine(part, 1) when a piece of output ends inside a line: what that piece added to
//    the line (its beginning, or a continuation of an earlier part; the whole line follows
//    later as type 0), so that no part is copied again however long the line runs;
//  - a line longer than MaxOutputLineLength cut to that length;
//  - a last line without a line end, as type 0, after the child has ended;
//  - OnTerminated once, after the last line, with how the child ended;
//  - instead of all these, OnStartError("<command line> doesn't exist.") when the program
//    cannot be found or started.
// Output is the program's text: on POSIX the bytes as they stand (the console's and the
// program's code pages are the same); on Windows a line that is well-formed UTF-8 as it
// stands and any other line read in the console's code page. A front end slower than its child holds the child up:
// the reader stops reading while a few MiB of lines (or three batches) are handed over and
// not yet handled, so the child waits on its pipe and the runner's memory stays bounded
// whatever the child prints.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

// Runs a task on the front end's thread, after every task handed to it before. Called
// from the runner's reader thread.
using TaskDispatcher = std::function<void(std::function<void()> task)>;

// A dispatcher for a front end without an event loop: tasks handed over from any thread
// run on the thread that calls RunUntil, in the order handed over.
class TaskQueue {
 public:
  TaskDispatcher Dispatcher() {
    return [this](std::function<void()> task) { Post(std::move(task)); };
  }
  void Post(std::function<void()> task);
  // Runs tasks, waiting for each, until done() holds (tested before each task).
  bool RunUntil(const std::function<bool()>& done);
  // The same within a time; false when the time runs out first.
  bool RunUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration timeout);
  // Runs the tasks handed over so far, without waiting for more.
  void RunPending();

 private:
  bool RunUntil(const std::function<bool()>& done, std::optional<std::chrono::steady_clock::time_point> deadline);

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// The arguments of a command line, split as the Windows C runtime splits them: blanks
// and tabs separate; double quotes group and are removed; inside quotes "" is one quote;
// 2n backslashes before a quote give n backslashes, 2n+1 give n and a literal quote;
// other backslashes are literal. The first argument, the program, ends at the first blank
// outside quotes and takes no backslash rules.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// The file a program name denotes: a name holding a path delimiter as it stands, else the
// first executable file of that name in the running program's own folder, the current
// folder, then each folder of PATH. A name ending in ".exe" that is not found is searched
// for again without that ending. Empty when there is none.
std::string FindProgram(const std::string& name);

// How a child ended: its exit code, or the signal that ended it (POSIX only).
struct ExitStatus {
  int Code = 0;    // the exit code, when Signal is 0
  int Signal = 0;  // the signal that ended the child, or 0
  bool Succeeded() const { return Code == 0 && Signal == 0; }
  // "exit code 3", "signal 9 (Killed)".
  std::string Text() const;
};

struct OutputLine {
  std::string Text;
  int OutputType = 0;  // 0: a complete line; 1: the beginning of an unfinished line
};

// Complete lines handed over together: their texts one after another in one block.
struct OutputBatch {
  std::string Text;
  std::vector<std::size_t> Ends;  // where each line ends in Text

  std::size_t Count() const { return Ends.size(); }
  std::string_view Line(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : Ends[i - 1];
    return std::string_view(Text).substr(begin, Ends[i] - begin);
  }
  bool Empty() const { return Ends.empty(); }
  void Clear() {
    Text.clear();
    Ends.clear();
  }
};

// The longest line handed over: a line that runs on longer is cut to this length and the
// rest of it, up to its line end, is dropped, so that what the runner holds stays bounded
// whatever the child prints. A line of this length may have been cut.
inline constexpr std::size_t MaxOutputLineLength = std::size_t{1} << 20;

// Splits a child's output, piece by piece, into lines (each at most MaxOutputLineLength).
class OutputLineSplitter {
 public:
  // Appends the lines that the piece completes (type 0) and, when the piece ends inside a
  // line that it added to, what it added to that line (type 1): the beginning of the line
  // when the line began in this piece, else its continuation, never what came before.
  void Feed(std::string_view piece, std::vector<OutputLine>& out);
  // After the last piece: an unfinished line as a complete one.
  void Finish(std::vector<OutputLine>& out);
  // The same for complete lines only, appended to a batch.
  void Feed(std::string_view piece, OutputBatch& out);
  void Finish(OutputBatch& out);

 private:
  // Calls line(text) for each line that the piece completes; returns whether the piece
  // added to a line that it leaves unfinished.
  template <class OnLine>
  bool Split(std::string_view piece, OnLine line);
  // The part of a segment that still fits into the unfinished line.
  std::string_view Fit(std::string_view segment) const;

  std::string partial_;
  bool afterCr_ = false;  // a CR ended the last line: an LF right after it belongs to it
};

class ConsoleRunner {
 public:
  struct Events {
    std::function<void(const std::string& line, int outputType)> OnLine;
    std::function<void(const ExitStatus& status)> OnTerminated;
    std::function<void(const std::string& message)> OnStartError;
    // When set, complete lines come in batches here instead of one by one to OnLine (each
    // batch the lines that one read of the output completed, in order), and no lines of
    // type 1 are handed over.
    std::function<void(const OutputBatch& lines)> OnLines{};
  };
  struct Settings {
    int MaxTimeAfterBeginning = 0;   // seconds; > 0 ends the child that long after its start
    int MaxTimeAfterLastOutput = 0;  // seconds; > 0 ends the child that long after its last line
    bool InputToOutput = false;      // lines sent with SendLine are output lines too
  };

  ConsoleRunner(TaskDispatcher dispatcher, Events events);
  // Ends a running child and its reader (or reaps it, when it was started here); no event
  // of this runner runs afterwards, even one already handed to the dispatcher.
  ~ConsoleRunner();
  ConsoleRunner(const ConsoleRunner&) = delete;
  ConsoleRunner& operator=(const ConsoleRunner&) = delete;

  // Starts the command line and returns at once. An empty command line does nothing.
  // Throws std::logic_error while a child is still running.
  void Start(const std::string& commandLine, const Settings& settings);
  // Starts the command line without a reader thread: the caller reads its output with
  // ReadHere. An empty command line does nothing; a start that fails hands the start error
  // to the dispatcher as Start does.
  void StartHere(const std::string& commandLine, const Settings& settings);
  // Reads the output of the child StartHere started on the calling thread until the end
  // event is handed to the dispatcher, calling deliver after each hand-over (a dispatcher of
  // this thread's tasks runs them there: no other thread reads or waits). When deliver
  // throws, the child is ended and reaped, and the exception goes on to the caller.
  void ReadHere(const std::function<void()>& deliver);
  // True from a successful Start until the reader has queued the end event.
  bool Running() const { return running_; }
  // Writes a line and a line end to the child's standard input.
  void SendLine(const std::string& line);
  // Ends the running child and everything it started; its remaining output and the end
  // event still follow.
  void Stop();

  // A started child, as each backend makes it (ConsoleRunnerParts.h).
  struct Child;

 private:
  struct Channel;
  void EchoSentLine(const std::string& line);
  bool Spawn(const std::string& commandLine, const Settings& settings);
  void ReadOutput(Child& child, Settings settings, const std::function<void()>& delivered = {});
  void JoinReader();

  std::shared_ptr<Channel> channel_;
  std::unique_ptr<Child> child_;
  std::thread reader_;
  std::atomic<bool> running_{false};
  bool inputToOutput_ = false;
  Settings hereSettings_;  // of the child that StartHere started
};

}  // namespace platform
