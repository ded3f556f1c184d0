// The main thread's message loop of each backend: tasks queued from other threads, timers,
// and the error box that a handler's error ends in, answered through the dialog hook.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/SpinUntil.h"
#include "toolkit/Dialogs.h"
#include "toolkit/ErrorGuard.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/Timer.h"

namespace {

using testing_support::SpinUntil;

// The hook answers each dialog with OK and keeps its details, so no box waits for a user. It holds
// the fixture's address and must be removed before the fixture goes.
class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDialogHook([this](const TDialogInfo& info) {
      dialogs.push_back(info);
      return mrOk;
    });
  }
  void TearDown() override { SetDialogHook(nullptr); }
  std::vector<TDialogInfo> dialogs;
};

TEST_F(MessageLoopTest, TasksFromOtherThreadsRunOnTheMainThreadInOrderOnce) {
  const std::thread::id main = std::this_thread::get_id();
  std::vector<int> ran;
  bool elsewhere = false;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      QueueOnMainThread([&, i] {
        elsewhere |= std::this_thread::get_id() != main;
        ran.push_back(i);
      });
  });
  // After the join all 100 tasks are queued, and i was captured by value, so the numbers show the
  // order of queueing. No lock guards the vector, because the tasks are expected to run on this
  // thread alone.
  worker.join();
  ASSERT_TRUE(SpinUntil([&] { return ran.size() >= 100; }));
  // One more pass, so that a task delivered twice would show in the count.
  ProcessPendingMessages();
  EXPECT_FALSE(elsewhere);
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[i], i);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(MessageLoopTest, ATasksErrorEndsInTheErrorBoxWithAFullStop) {
  bool after = false;
  QueueOnMainThread([] { throw std::runtime_error("The folder is gone"); });
  // This runs only if the loop goes on after the first task's error.
  QueueOnMainThread([&] { after = true; });
  ASSERT_TRUE(SpinUntil([&] { return after; }));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Message, "The folder is gone.");
  EXPECT_EQ(dialogs[0].Title, "Error");
  EXPECT_EQ(dialogs[0].Kind, TMsgDlgType::mtError);
  EXPECT_EQ(dialogs[0].Buttons, TMsgDlgButtons(mbOK));
}

TEST_F(MessageLoopTest, TimerTicksUntilDisabledAndAHandlersErrorIsShown) {
  TTimer timer, other;
  int ticks = 0, others = 0;
  timer.SetInterval(5);
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, &timer);
    // The timer is disabled before the throw, so the count stays at 3 and only one box appears.
    // Once it is enabled again, the ticks from 4 on do not throw.
    if (++ticks == 3) {
      timer.SetEnabled(false);  // from its own tick
      throw std::runtime_error("Tick three");
    }
  };
  ASSERT_TRUE(SpinUntil([&] { return ticks == 3; }));
  other.SetInterval(5);
  other.OnTimer = [&](TObject*) { ++others; };
  // Long enough for the first timer to have ticked again had it still run.
  ASSERT_TRUE(SpinUntil([&] { return others >= 5; }));
  EXPECT_EQ(ticks, 3);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Message, "Tick three.");
  timer.SetEnabled(true);
  ASSERT_TRUE(SpinUntil([&] { return ticks > 3; }));
}

TEST_F(MessageLoopTest, RunHandlesMessagesUntilATaskQuitsItWithItsCode) {
  int ran = 0;
  // Both tasks are queued before the loop starts and must wait for it. The second one quits from
  // inside the loop, and its 3 becomes the result of RunMessageLoop.
  QueueOnMainThread([&] { ++ran; });
  QueueOnMainThread([&] {
    ++ran;
    QuitMessageLoop(3);
  });
  EXPECT_EQ(RunMessageLoop(), 3);
  EXPECT_EQ(ran, 2);
}

TEST_F(MessageLoopTest, DialogTitlesNameTheKindOrTheApplication) {
  SetApplicationTitle("Quarnel");
  MessageDlg("Harvest all folders?", TMsgDlgType::mtConfirmation, mbYes | mbNo);
  // mtCustom has no title of its own, so the application's title stands in.
  MessageDlg("Done", TMsgDlgType::mtCustom, mbOK);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].Title, "Confirm");
  EXPECT_EQ(dialogs[1].Title, "Quarnel");
}

}  // namespace
