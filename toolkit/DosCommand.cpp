/*
 * Wraps a console runner as a component: the constructor ties the runner's callbacks to the public
 * events, and the other methods pass calls on to it. The runner gets PostToMainThread for its
 * tasks, and handlers run through RunHandler.
 */
#include "toolkit/DosCommand.h"

#include <utility>

#include "platform/ConsoleRunner.h"
#include "toolkit/ErrorGuard.h"

namespace {

// Hands a task to the main thread's message loop, after the ones handed before it.
void PostToMainThread(std::function<void()> task) { QueueOnMainThread(std::move(task)); }

}  // namespace

TDosCommand::TDosCommand(TComponent* owner) : TComponent(owner) {
  platform::ConsoleRunner::Events events;
  events.OnLine = [this](const std::string& line, int type) {
    if (OnNewLine) Fire([&] { OnNewLine(this, line, type); });
  };
  events.OnTerminated = [this](const platform::ExitStatus& status) {
    // Ended by signal 9, the child gives ExitCode 137 and ExitSignal 9; exiting with 3, it gives 3
    // and 0.
    ExitCode = status.Signal != 0 ? 128 + status.Signal : status.Code;
    ExitSignal = status.Signal;
    if (OnTerminated) Fire([&] { OnTerminated(this); });
  };
  events.OnStartError = [this](const std::string& message) {
    if (OnCreateProcessError) Fire([&] { OnCreateProcessError(this, message); });
  };
  runner_ = std::make_unique<platform::ConsoleRunner>(PostToMainThread, std::move(events));
}

// Defined here because destroying runner_ needs the complete ConsoleRunner, which the header only
// declares.
TDosCommand::~TDosCommand() = default;

void TDosCommand::Fire(const std::function<void()>& handler) { RunHandler(handler); }

void TDosCommand::StartCommand() {
  runner_->Start(CommandLine, {MaxTimeAfterBeginning, MaxTimeAfterLastOutput, InputToOutput});
}

bool TDosCommand::IsRunning() const { return runner_->Running(); }

void TDosCommand::SendLine(const std::string& line) { runner_->SendLine(line); }

void TDosCommand::Stop() { runner_->Stop(); }
