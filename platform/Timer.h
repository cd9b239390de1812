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
  struct EventScope;
  // By the platform: the native timer that raises TimerFired(this) every delayMs
  // from now on, in place of one that runs; and its end.
  void StartTicking(int delayMs);
  void StopTicking();
  // The shortest delay of a Windows timer, kept on every platform.
  static constexpr int kShortestDelayMs = 10;

  int interval_;
  std::function<void()> onTimer_;
  bool enabled_ = false;
  bool armed_ = false;
  bool firing_ = false;     // inside the event
  bool shortened_ = false;  // armed for less than the interval
  bool* destroyedInEvent_ = nullptr;  // set when the timer goes during its own event
  std::chrono::steady_clock::time_point firedAt_;
};

}  // namespace platform
