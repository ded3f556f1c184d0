// Interrupts on POSIX: the signals held back in every thread and read from a signalfd by
// the watch's thread, which a pipe wakes to end.
#include "platform/Interrupt.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace platform {

struct InterruptWatch::Backend {
  sigset_t signals{}, previous{};
  int signalFd = -1;
  int stopPipe[2] = {-1, -1};
  std::thread thread;
};

namespace {

[[noreturn]] void ThrowSystem(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

// The signals are blocked before the thread starts, so that it inherits the mask, as do threads
// this one starts later. Without the block a signal would take its usual action instead of waiting
// for signalfd.
InterruptWatch::InterruptWatch() : backend_(std::make_unique<Backend>()) {
  Backend& b = *backend_;
  sigemptyset(&b.signals);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&b.signals, s);
  if (pthread_sigmask(SIG_BLOCK, &b.signals, &b.previous) != 0) ThrowSystem("cannot hold back the interrupt signals");
  b.signalFd = ::signalfd(-1, &b.signals, SFD_CLOEXEC);
  if (b.signalFd < 0 || ::pipe2(b.stopPipe, O_CLOEXEC) != 0) {
    // close and pthread_sigmask may change errno, so the cause is kept for ThrowSystem.
    const int error = errno;
    if (b.signalFd >= 0) ::close(b.signalFd);
    pthread_sigmask(SIG_SETMASK, &b.previous, nullptr);
    errno = error;
    ThrowSystem("cannot watch the interrupt signals");
  }
  b.thread = std::thread([this] {
    Backend& b = *backend_;
    for (;;) {
      pollfd watch[2] = {{b.signalFd, POLLIN, 0}, {b.stopPipe[0], POLLIN, 0}};
      if (::poll(watch, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The stop pipe goes first: once the destructor has written, a signal that is also waiting
      // is not passed to Notify.
      if (watch[1].revents != 0) return;
      signalfd_siginfo info{};
      if (::read(b.signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
        Notify(static_cast<int>(info.ssi_signo));
    }
  });
}

InterruptWatch::~InterruptWatch() {
  Backend& b = *backend_;
  const char stop = 0;
  while (::write(b.stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
  }
  // The thread polls these descriptors, so they are closed only after it has ended.
  b.thread.join();
  ::close(b.signalFd);
  ::close(b.stopPipe[0]);
  ::close(b.stopPipe[1]);
  // Only the calling thread's mask is put back; a signal still pending may take effect here.
  pthread_sigmask(SIG_SETMASK, &b.previous, nullptr);
}

}  // namespace platform
