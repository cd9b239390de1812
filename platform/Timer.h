#pragma once
// A timer control: raises its event every Interval milliseconds while enabled.
// Enabling a timer that is enabled already changes nothing. Enabled again during
// its own event (after switching itself off), the next event stays due one interval
// after this one began.
#include <chrono>
#include <functional>

#include "platform/Control.h"

namespace platform {

class Timer : public Control {
 public:
  Timer(Form& owner, int intervalMs, std::function<void()> onTimer);
  ~Timer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }

  void Create() override;
  void Destroy() override;
  void TimerFired(std::intptr_t timerId) override;

 private:
  void Arm();
  int interval_;
  std::function<void()> onTimer_;
  bool enabled_ = false;
  bool armed_ = false;
  bool firing_ = false;     // inside the event
  bool shortened_ = false;  // armed for less than the interval
  std::chrono::steady_clock::time_point firedAt_;
};

}  // namespace platform
