#pragma once
// A timer control: raises its event every Interval milliseconds while enabled.
// Enabling a timer that is enabled already changes nothing. Enabled again during
// its own event (after switching itself off), the next event stays due one interval
// after this one began.
#include <chrono>
#include <functional>

#include "platform/Control.h"

namespace platform {

// The shortest delay of a Windows timer, kept on every platform: no event of a
// timer follows its last one closer than this.
inline constexpr std::chrono::milliseconds kShortestTimerDelay{10};

// When a periodic timer whose event was due at `due` is next due, given the time
// `now` at which that event runs: one interval after `due`, so that the time the
// loop takes to wake up never stretches the period. An event that came so late
// that the next one would follow it closer than kShortestTimerDelay (after a
// stall: a stopped process, a busy machine) is followed at the first time of the
// same schedule at least that far ahead: the events missed meanwhile are dropped,
// never run back to back to catch up. Times on one monotonic clock.
std::chrono::microseconds NextPeriodicDue(std::chrono::microseconds due,
                                          std::chrono::microseconds now,
                                          std::chrono::microseconds interval);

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
