// The parts of the interrupt watch that are the same on every platform.
#include "platform/Interrupt.h"

namespace platform {

void InterruptWatch::SetHandler(std::function<void()> handler) {
  std::lock_guard lock(handlerMutex_);
  handler_ = std::move(handler);
}

void InterruptWatch::Notify(int signal) {
  int none = 0;
  signal_.compare_exchange_strong(none, signal);
  std::lock_guard lock(handlerMutex_);
  if (handler_) handler_();
}

}  // namespace platform
