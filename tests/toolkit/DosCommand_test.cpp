/*
 * Runs child processes through TDosCommand and checks the events it raises. The fixture turns
 * events into short texts, such as "0:one" for a line of type 0, "end" or "error:...", so that a
 * test can compare one list. Run starts a command and keeps the Qt event loop turning until the
 * last text is an end or an error. The line and end handlers also check that they are called on
 * the main thread.
 */
#include "toolkit/DosCommand.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <thread>

#include <signal.h>

namespace {

class DosCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    command = std::make_unique<TDosCommand>();
    command->OnNewLine = [this](TObject* sender, const std::string& line, int type) {
      EXPECT_EQ(sender, command.get());
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      events.push_back(std::to_string(type) + ":" + line);
      if (onLine) onLine(line, type);
    };
    command->OnTerminated = [this](TObject* sender) {
      EXPECT_EQ(sender, command.get());
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      events.push_back("end");
    };
    command->OnCreateProcessError = [this](TObject* sender, const std::string& message) {
      EXPECT_EQ(sender, command.get());
      events.push_back("error:" + message);
    };
  }

  bool Ended() const { return !events.empty() && (events.back() == "end" || events.back().starts_with("error:")); }
  // The list is not cleared here. A second Run in one test must clear it first, or the old "end"
  // would satisfy the wait at once.
  std::vector<std::string> Run(const std::string& commandLine) {
    command->CommandLine = commandLine;
    command->StartCommand();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Ended(); }, 20000));
    return events;
  }

  const std::thread::id mainThread = std::this_thread::get_id();
  std::unique_ptr<TDosCommand> command;
  std::vector<std::string> events;
  std::function<void(const std::string&, int)> onLine;
};

using Events = std::vector<std::string>;

TEST_F(DosCommandTest, RaisesLinesThenTheEndOnTheMainThread) {
  // "three" has no newline, so it comes first as unfinished text of type 1 and again as a line of
  // type 0 once the output ends.
  EXPECT_EQ(Run("sh -c \"echo one; echo two >&2; printf three\""),
            (Events{"0:one", "0:two", "1:three", "0:three", "end"}));
}

TEST_F(DosCommandTest, ExitCodeIsSetBeforeTheEndEvent) {
  int seenAtEnd = -1;
  // This replaces the fixture's handler, so it must add "end" itself or Run would wait its full 20
  // seconds.
  command->OnTerminated = [&](TObject*) {
    seenAtEnd = command->ExitCode;
    events.push_back("end");
  };
  Run("sh -c \"exit 7\"");
  EXPECT_EQ(seenAtEnd, 7);
  EXPECT_EQ(command->ExitSignal, 0);
  events.clear();
  Run("sh -c \"kill -TERM $$\"");
  // A child ended by a signal reports 128 plus its number: 143 for SIGTERM, which is 15.
  EXPECT_EQ(seenAtEnd, 128 + SIGTERM);
  EXPECT_EQ(command->ExitSignal, SIGTERM);
}

TEST_F(DosCommandTest, HandlersThatProcessMessagesStillSeeLinesInOrder) {
  // Processing events inside a handler could deliver later lines before this one returns, which is
  // where the order might break.
  onLine = [](const std::string&, int) { QCoreApplication::processEvents(); };
  Events lines;
  for (const std::string& e : Run("seq 1 3000"))
    if (!e.starts_with("1:")) lines.push_back(e);
  ASSERT_EQ(lines.size(), 3001u);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(lines[i], "0:" + std::to_string(i + 1));
  EXPECT_EQ(lines.back(), "end");
}

TEST_F(DosCommandTest, EmptyCommandLineDoesNothing) {
  command->CommandLine.clear();
  command->StartCommand();
  EXPECT_FALSE(command->IsRunning());
  EXPECT_EQ(Run("printf \"x\\n\""), (Events{"0:x", "end"}));
}

TEST_F(DosCommandTest, ProgramThatCannotStartRaisesTheError) {
  EXPECT_EQ(Run("tallow-not-here.exe -nologo -d /src/Foo "),
            (Events{"error:tallow-not-here.exe -nologo -d /src/Foo  doesn't exist."}));
}

TEST_F(DosCommandTest, InputToOutputEchoesSentLines) {
  command->InputToOutput = true;
  command->CommandLine = "sh -c \"read x; echo got $x\"";
  command->StartCommand();
  command->SendLine("hi");
  ASSERT_TRUE(QTest::qWaitFor([this] { return Ended(); }, 20000));
  EXPECT_EQ(events, (Events{"0:hi", "0:got hi", "end"}));
}

TEST_F(DosCommandTest, TimeLimitEndsTheChild) {
  // The limit is well below both the 20 second wait and the 30 second sleep. With exec, sleep
  // takes the shell's place, so ending the child ends the sleep too.
  command->MaxTimeAfterLastOutput = 1;
  EXPECT_EQ(Run("sh -c \"echo a; exec sleep 30\""), (Events{"0:a", "end"}));
}

TEST_F(DosCommandTest, StopEndsTheChild) {
  onLine = [this](const std::string&, int) { command->Stop(); };
  EXPECT_EQ(Run("sh -c \"echo a; exec sleep 30\""), (Events{"0:a", "end"}));
}

TEST_F(DosCommandTest, DestroyedWhileRunningDropsItsQueuedEvents) {
  // So much output makes it likely that lines are still queued when the first event arrives and
  // the command is destroyed.
  command->CommandLine = "sh -c \"seq 1 100000; exec sleep 30\"";
  command->StartCommand();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !events.empty(); }, 20000));
  command.reset();
  const std::size_t seen = events.size();
  QCoreApplication::processEvents();
  EXPECT_EQ(events.size(), seen);
}

}  // namespace
