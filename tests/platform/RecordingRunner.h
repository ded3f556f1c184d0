#pragma once
// The console runner under test, its events recorded, with a queue of its own that the
// test runs until a condition holds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ConsoleRunner.h"

namespace testing_support {

// A runner whose events are recorded as "0:text", "1:text", "end" and "error:text".
class Runner {
 public:
  explicit Runner(platform::ConsoleRunner::Settings settings = {})
      : settings_(settings),
        runner_(std::make_unique<platform::ConsoleRunner>(
            queue_.Dispatcher(), platform::ConsoleRunner::Events{
                                     [this](const std::string& line, int type) {
                                       events.push_back(std::to_string(type) + ":" + line);
                                       if (onLine) onLine(line, type);
                                     },
                                     [this](const platform::ExitStatus& status) {
                                       events.push_back("end");
                                       lastStatus = status;
                                     },
                                     [this](const std::string& message) { events.push_back("error:" + message); }})) {}

  // Runs the command until its end or start error has been handled.
  std::vector<std::string> Run(const std::string& command) {
    const std::size_t before = events.size();
    runner_->Start(command, settings_);
    EXPECT_TRUE(WaitFor([&] { return events.size() > before && Ended(); })) << "no end event";
    return events;
  }
  // Runs the events until done() holds; false when 20 seconds pass without an event (a
  // loaded machine may take longer than that for a long output, but never as long without
  // a line).
  bool WaitFor(const std::function<bool()>& done) {
    while (!done()) {
      const std::size_t seen = events.size();
      if (!queue_.RunUntil([&] { return done() || events.size() != seen; }, std::chrono::seconds(20))) return false;
    }
    return true;
  }
  bool Ended() const { return !events.empty() && (events.back() == "end" || events.back().starts_with("error:")); }
  platform::ConsoleRunner& Get() { return *runner_; }
  void Destroy() { runner_.reset(); }

  std::vector<std::string> events;
  platform::ExitStatus lastStatus{-1, -1};
  std::function<void(const std::string&, int)> onLine;

 private:
  platform::ConsoleRunner::Settings settings_;
  platform::TaskQueue queue_;
  std::unique_ptr<platform::ConsoleRunner> runner_;
};

}  // namespace testing_support
