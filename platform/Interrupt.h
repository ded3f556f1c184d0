#pragma once
// Requests from outside to stop a program without a window: on POSIX the signals SIGINT
// (a terminal's Ctrl-C), SIGTERM and SIGHUP; on Windows the console's Ctrl-C, Ctrl-Break
// and close events. While an InterruptWatch lives they do not end the process: the first
// one is noted and the handler runs, on a thread of the watch's own, so that the program
// can end what it started, remove its temporary files and exit by itself.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

class InterruptWatch {
 public:
  // Make it before the program starts any other thread: on POSIX the signals are held
  // back in the thread that makes the watch, and threads made later inherit that.
  InterruptWatch();
  // The signals' own actions again; a request that came is still only noted.
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The signal number of the first request (Windows: SIGINT for Ctrl-C, SIGBREAK for
  // Ctrl-Break, SIGTERM for the console's close), or 0.
  int Signal() const { return signal_.load(); }

  // Runs on the watch's thread at each request. When SetHandler returns, the previous
  // handler has finished and does not run again.
  void SetHandler(std::function<void()> handler);

 private:
  void Notify(int signal);

  std::atomic<int> signal_{0};
  std::mutex handlerMutex_;
  std::function<void()> handler_;
  struct Backend;
  std::unique_ptr<Backend> backend_;
};

}  // namespace platform
