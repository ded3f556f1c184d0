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
int ticking = 0;  // the timer whose tick runs now
}  // namespace

int StartTimer(int milliseconds, std::function<void()> tick) {
  static int last = 0;
  const int id = ++last;
  auto* timer = new QTimer();
  QObject::connect(timer, &QTimer::timeout, [id, tick = std::move(tick)] {
    const int outer = ticking;
    ticking = id;
    tick();
    ticking = outer;
  });
  timer->start(milliseconds);
  Timers()[id] = timer;
  return id;
}

void StopTimer(int id) {
  auto it = Timers().find(id);
  if (it == Timers().end()) return;
  QTimer* timer = it->second;
  Timers().erase(it);
  timer->stop();
  // A timer stopped by its own tick goes once the tick has returned.
  if (id == ticking)
    timer->deleteLater();
  else
    delete timer;
}

}  // namespace tk::backend
