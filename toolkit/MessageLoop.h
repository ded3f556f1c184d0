#pragma once
// The main thread's message loop as the window system's backend runs it: Qt's event loop
// (toolkit/qt), or GetMessageW/PeekMessageW with a message-only window that takes the
// queued tasks and the timers (toolkit/win32). QueueOnMainThread is in ErrorGuard.h.
#include <functional>

// Handles the messages waiting now (input, paints, queued tasks, timers), then returns.
void ProcessPendingMessages();
// Handles messages as they come until QuitMessageLoop, and returns its code.
int RunMessageLoop();
// Ends RunMessageLoop with the code; called on the main thread.
void QuitMessageLoop(int code);

namespace tk::backend {
// A repeating timer on the main thread: tick runs every interval (milliseconds, > 0)
// until it is stopped. The id is never 0.
int StartTimer(int milliseconds, std::function<void()> tick);
void StopTimer(int id);
}  // namespace tk::backend
