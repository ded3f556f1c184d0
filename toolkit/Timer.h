#pragma once
// TTimer raises OnTimer every Interval milliseconds while Enabled, from the main thread's
// message loop (so also while a handler lets the window process its messages, and under a
// modal dialog), through the error guard. New timers are enabled, with an Interval of 1000.
#include "toolkit/Component.h"

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner = nullptr);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);  // 0 raises nothing
  TNotifyEvent OnTimer;

 private:
  void Update();
  int timer_ = 0;  // the backend's timer while one runs
  bool enabled_ = true;
  int interval_ = 1000;
};
