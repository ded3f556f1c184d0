// The Win32 backend's message loop: PeekMessageW/DispatchMessageW on the main thread, and
// a message-only window that runs the queued tasks (posted to it with PostMessageW from
// any thread) and the timers (SetTimer).
#include "toolkit/win32/Windows.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "toolkit/ErrorGuard.h"
#include "toolkit/MessageLoop.h"
#include "toolkit/win32/Win32MessageFilter.h"

namespace {

constexpr UINT kRunQueued = WM_APP + 1;

struct Loop {
  std::mutex Mutex;  // guards Tasks and Window
  std::deque<std::function<void()>> Tasks;
  HWND Window = nullptr;
  // Main thread only.
  std::map<UINT_PTR, std::function<void()>> Timers;
  UINT_PTR LastTimer = 0;
};

// Never destroyed: a thread may still queue a task while the program ends.
Loop& TheLoop() {
  static Loop* loop = new Loop;
  return *loop;
}

void RunQueued() {
  Loop& loop = TheLoop();
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard<std::mutex> lock(loop.Mutex);
    tasks.swap(loop.Tasks);
  }
  for (auto& task : tasks) RunHandler(task);
}

LRESULT CALLBACK LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunQueued) {
    RunQueued();
    return 0;
  }
  if (message == WM_TIMER) {
    Loop& loop = TheLoop();
    auto it = loop.Timers.find(wParam);
    if (it != loop.Timers.end()) {
      const std::function<void()> tick = it->second;  // the tick may stop its own timer
      tick();
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// The message-only window, made by the first call on the main thread.
HWND LoopWindow() {
  Loop& loop = TheLoop();
  {
    std::lock_guard<std::mutex> lock(loop.Mutex);
    if (loop.Window) return loop.Window;
  }
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = LoopProc;
  wc.hInstance = instance;
  wc.lpszClassName = L"QuarnelMessageLoop";
  ::RegisterClassExW(&wc);
  HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  bool pending;
  {
    std::lock_guard<std::mutex> lock(loop.Mutex);
    loop.Window = window;
    pending = !loop.Tasks.empty();
  }
  if (pending) ::PostMessageW(window, kRunQueued, 0, 0);
  return window;
}

tk::win32::TMessageFilter messageFilter = nullptr;  // main thread only

void Dispatch(MSG& msg) {
  if (messageFilter && messageFilter(msg)) return;
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

}  // namespace

namespace tk::win32 {
void SetMessageFilter(TMessageFilter filter) { messageFilter = filter; }
}  // namespace tk::win32

void QueueOnMainThread(std::function<void()> task) {
  Loop& loop = TheLoop();
  HWND window;
  {
    std::lock_guard<std::mutex> lock(loop.Mutex);
    loop.Tasks.push_back(std::move(task));
    window = loop.Window;
  }
  if (window) ::PostMessageW(window, kRunQueued, 0, 0);
}

void ProcessPendingMessages() {
  LoopWindow();
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Left for the loop that waits for it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    Dispatch(msg);
  }
}

int RunMessageLoop() {
  LoopWindow();
  // A window that is slow to answer keeps its own picture, not the system's ghost of it.
  // Looked up at run time: not every system the program starts on has the function.
  if (HMODULE user32 = ::GetModuleHandleW(L"user32.dll"))
    if (auto disable = reinterpret_cast<void(WINAPI*)()>(
            reinterpret_cast<void*>(::GetProcAddress(user32, "DisableProcessWindowsGhosting"))))
      disable();
  MSG msg{};
  BOOL got;
  while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
    if (got == -1) return -1;
    Dispatch(msg);
  }
  return static_cast<int>(msg.wParam);
}

void QuitMessageLoop(int code) { ::PostQuitMessage(code); }

namespace tk::backend {

int StartTimer(int milliseconds, std::function<void()> tick) {
  Loop& loop = TheLoop();
  HWND window = LoopWindow();
  const UINT_PTR id = ++loop.LastTimer;
  loop.Timers[id] = std::move(tick);
  ::SetTimer(window, id, static_cast<UINT>(milliseconds), nullptr);
  return static_cast<int>(id);
}

void StopTimer(int id) {
  Loop& loop = TheLoop();
  ::KillTimer(LoopWindow(), static_cast<UINT_PTR>(id));
  loop.Timers.erase(static_cast<UINT_PTR>(id));
}

}  // namespace tk::backend
