#pragma once
// A timer control: raises its event every Interval milliseconds while enabled.
// Enabling it again restarts the interval.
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
};

}  // namespace platform
