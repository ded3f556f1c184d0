// The console runner component on Windows: a child's lines and its end come as events on
// the main thread, through the Win32 message loop that ProcessPendingMessages runs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/SpinUntil.h"
#include "toolkit/DosCommand.h"
#include "toolkit/MessageLoop.h"

namespace {

using Events = std::vector<std::string>;

class DosCommandWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    command.OnNewLine = [this](TObject* sender, const std::string& line, int type) {
      EXPECT_EQ(sender, &command);
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      // A line's beginning may come first (type 1, as the child wrote it), then the line.
      if (type == 0) events.push_back(line);
    };
    command.OnTerminated = [this](TObject*) {
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      events.push_back("end " + std::to_string(command.ExitCode));
    };
    command.OnCreateProcessError = [this](TObject*, const std::string& message) {
      events.push_back("error:" + message);
    };
  }
  Events Run(const std::string& commandLine) {
    command.CommandLine = commandLine;
    command.StartCommand();
    EXPECT_TRUE(testing_support::SpinUntil([this] { return Ended(); }, std::chrono::seconds(60)));
    return events;
  }
  bool Ended() const {
    return !events.empty() && (events.back().starts_with("end") || events.back().starts_with("error:"));
  }

  const std::thread::id mainThread = std::this_thread::get_id();
  TDosCommand command;
  Events events;
};

TEST_F(DosCommandWindowsTest, LinesThenTheEndWithTheExitCodeOnTheMainThread) {
  EXPECT_EQ(Run("cmd /c \"echo one& echo two& exit 7\""), (Events{"one", "two", "end 7"}));
}

TEST_F(DosCommandWindowsTest, ProgramThatCannotStartRaisesTheError) {
  const Events events = Run("no-such-program-here.exe");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "error:no-such-program-here.exe doesn't exist.");
}

}  // namespace
