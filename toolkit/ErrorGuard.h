#pragma once
// The error guard: every handler of an event that comes from the widgets underneath runs
// through it, so an error it raises is shown in the standard error box (its text, ending
// in a full stop) and never crosses the event loop. It needs only the dialogs, so every
// control can use it; TApplication::Guard forwards to it.
#include <functional>
#include <string>

void RunHandler(const std::function<void()>& handler);
void ShowErrorBox(const std::string& message);

// Runs a task on the main thread, through the same guard, once the event loop has
// handled what is pending; callable from any thread (the backend's message loop runs it:
// toolkit/qt, toolkit/win32). On Qt, without an application the task is dropped.
void QueueOnMainThread(std::function<void()> task);
