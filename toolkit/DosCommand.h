#pragma once
// TDosCommand, the console runner component: runs CommandLine as a child process without
// a shell and raises its output lines and its end as events on the main thread, one at a
// time and in order, through the main thread's message loop (see platform/ConsoleRunner.h for the rules).
#include <functional>
#include <memory>
#include <string>

#include "toolkit/Component.h"

namespace platform {
class ConsoleRunner;
}

// OutputType 0: a complete line; 1: the beginning of a line not yet ended.
using TNewLineEvent = std::function<void(TObject* sender, const std::string& NewLine, int OutputType)>;
// The program could not be started: the text is the command line and " doesn't exist.".
using TCreateProcessErrorEvent = std::function<void(TObject* sender, const std::string& message)>;

class TDosCommand : public TComponent {
 public:
  explicit TDosCommand(TComponent* owner = nullptr);
  // Ends a running child; events still queued are dropped.
  ~TDosCommand() override;

  std::string CommandLine;
  bool InputToOutput = false;      // lines sent with SendLine come back as output lines
  int MaxTimeAfterBeginning = 0;   // seconds; > 0 ends the child that long after its start
  int MaxTimeAfterLastOutput = 0;  // seconds; > 0 ends the child that long after its last line

  // How the last child ended, set before OnTerminated: its exit code, or 128 plus the
  // signal that ended it, with that signal in ExitSignal (0 when it exited).
  int ExitCode = 0;
  int ExitSignal = 0;

  TNewLineEvent OnNewLine;
  TNotifyEvent OnTerminated;                      // once, after the last OnNewLine
  TCreateProcessErrorEvent OnCreateProcessError;  // instead of OnTerminated

  // Starts CommandLine and returns at once; an empty CommandLine does nothing. Throws
  // std::logic_error while the previous child still runs.
  void StartCommand();
  bool IsRunning() const;
  // Writes a line to the child's standard input.
  void SendLine(const std::string& line);
  // Ends the running child and everything it started; OnTerminated still follows.
  void Stop();

 private:
  void Fire(const std::function<void()>& handler);

  std::unique_ptr<platform::ConsoleRunner> runner_;
};
