// Interrupts on Windows: the console's control events, handled on the thread the system
// starts for them. The watch has no thread of its own here.
#include "platform/Interrupt.h"

#include <windows.h>

#include <csignal>

namespace platform {

struct InterruptWatch::Backend {
  static inline std::atomic<InterruptWatch*> current{nullptr};

  static BOOL WINAPI Handler(DWORD event) {
    InterruptWatch* watch = current.load();
    if (!watch) return FALSE;
    switch (event) {
      case CTRL_C_EVENT:
        watch->Notify(SIGINT);
        return TRUE;
      case CTRL_BREAK_EVENT:
        watch->Notify(SIGBREAK);
        return TRUE;
      case CTRL_CLOSE_EVENT:
        // The process ends when this returns: give the program the system's grace time
        // to end its child and remove its files first.
        watch->Notify(SIGTERM);
        ::Sleep(4000);
        return TRUE;
      default:
        return FALSE;
    }
  }
};

InterruptWatch::InterruptWatch() : backend_(std::make_unique<Backend>()) {
  Backend::current.store(this);
  ::SetConsoleCtrlHandler(&Backend::Handler, TRUE);
}

InterruptWatch::~InterruptWatch() {
  ::SetConsoleCtrlHandler(&Backend::Handler, FALSE);
  Backend::current.store(nullptr);
}

}  // namespace platform
