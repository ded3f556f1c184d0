/*
 * Keeps at most one backend timer per object: every change of a setting goes through Update, which
 * stops the old timer and starts a fresh interval if one is due.
 */
#include "toolkit/Timer.h"

#include "toolkit/ErrorGuard.h"
#include "toolkit/MessageLoop.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner) { Update(); }

TTimer::~TTimer() {
  // The tick captures this, so it must not outlive the object.
  if (timer_) tk::backend::StopTimer(timer_);
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds < 0 ? 0 : milliseconds;
  Update();
}

void TTimer::Update() {
  if (timer_) tk::backend::StopTimer(timer_);
  timer_ = 0;
  if (enabled_ && interval_ > 0)
    timer_ = tk::backend::StartTimer(interval_, [this] {
      if (OnTimer) RunHandler([this] { OnTimer(this); });
    });
}
