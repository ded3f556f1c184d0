// The Qt backend's message loop: Qt's event loop, its queued calls and QTimer.
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <map>
#include <memory>
#include <utility>

#include "toolkit/ErrorGuard.h"
#include "toolkit/MessageLoop.h"

void QueueOnMainThread(std::function<void()> task) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app, [task = std::move(task)] { RunHandler(task); }, Qt::QueuedConnection);
}

void ProcessPendingMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int RunMessageLoop() { return QCoreApplication::instance() ? QCoreApplication::exec() : 0; }

void QuitMessageLoop(int code) { QCoreApplication::exit(code); }

namespace tk::backend {

namespace {
std::map<int, QTimer*>& Timers() {
  static std::map<int, QTimer*> timers;
  return timers;
}
}  // namespace

int StartTimer(int milliseconds, std::function<void()> tick) {
  static int last = 0;
  auto* timer = new QTimer();
  QObject::connect(timer, &QTimer::timeout, [tick = std::move(tick)] { tick(); });
  timer->start(milliseconds);
  Timers()[++last] = timer;
  return last;
}

void StopTimer(int id) {
  auto it = Timers().find(id);
  if (it == Timers().end()) return;
  it->second->stop();
  // Later: the timer may be stopped by its own tick.
  it->second->deleteLater();
  Timers().erase(it);
}

}  // namespace tk::backend
