#pragma once
// Waiting in a test for what the message loop brings about: the loop spun until a
// condition holds, with a deadline.
#include <chrono>
#include <functional>
#include <thread>

#include "toolkit/MessageLoop.h"

namespace testing_support {

// Spins the message loop until done() holds or the deadline passes; whether it held.
inline bool SpinUntil(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    ProcessPendingMessages();
    std::this_thread::yield();
  }
  return true;
}

}  // namespace testing_support
