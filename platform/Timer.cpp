// What a timer is on every platform: when it is armed, for how long, and its event;
// the platform runs the native timer.
#include "platform/Timer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/Form.h"

namespace platform {

std::chrono::microseconds NextPeriodicDue(std::chrono::microseconds due,
                                          std::chrono::microseconds now,
                                          std::chrono::microseconds interval) {
  using std::chrono::microseconds;
  const microseconds earliest = now + kShortestTimerDelay;
  if (interval <= microseconds::zero()) return earliest;
  const microseconds next = due + interval;
  if (next >= earliest) return next;
  const auto missed = (earliest - next + interval - microseconds(1)) / interval;  // rounded up
  return next + missed * interval;
}

Timer::Timer(Form& owner, int intervalMs, std::function<void()> onTimer)
    : Control(owner), interval_(intervalMs), onTimer_(std::move(onTimer)) {}

void Timer::SetEnabled(bool enabled) {
  LoadOwner();
  if (enabled == enabled_) return;  // a running timer keeps its interval
  enabled_ = enabled;
  // Switched off and on again within its own event, as a tick that must not overlap
  // the next one does, the native timer need not stop and start again: each costs
  // a trip to the window server. What the event leaves is settled when it ends.
  if (firing_) return;
  Arm();
}

// Enabled again during its own event, the timer keeps its rhythm: the next event is
// due one interval after this one began, so the event's own cost does not stretch
// the period (an event that ran longer than the interval is followed at once).
void Timer::Arm() {
  if (armed_) StopTicking();
  armed_ = enabled_ && interval_ > 0 && Owner().WindowIfLoaded() != WindowHandle{};
  if (!armed_) return;
  int delay = interval_;
  if (firing_) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - firedAt_).count();
    delay = static_cast<int>(std::max<long long>(kShortestTimerDelay.count(), interval_ - elapsed));
  }
  shortened_ = delay != interval_;
  StartTicking(delay);
}

void Timer::Create() {
  if (enabled_) Arm();
}

Timer::~Timer() {
  if (destroyedInEvent_ != nullptr) *destroyedInEvent_ = true;
  Destroy();
}

void Timer::Destroy() {
  if (armed_) StopTicking();
  armed_ = false;
}

// The time inside an event. The event may switch its timer, run a loop that raises
// events of it one inside the other, end the program by an exception, or destroy the
// timer; the scope puts firing_ back however it ends, and notes the destruction.
struct Timer::EventScope {
  explicit EventScope(Timer& timer)
      : timer(timer), outer(timer.destroyedInEvent_), wasFiring(timer.firing_) {
    timer.destroyedInEvent_ = &destroyed;
    timer.firing_ = true;
  }
  ~EventScope() {
    if (destroyed) {
      if (outer != nullptr) *outer = true;  // an event it is nested in sees it too
      return;
    }
    timer.destroyedInEvent_ = outer;
    timer.firing_ = wasFiring;
  }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

  Timer& timer;
  bool* const outer;
  const bool wasFiring;
  bool destroyed = false;
};

void Timer::TimerFired(std::intptr_t timerId) {
  if (timerId != reinterpret_cast<std::intptr_t>(this)) return;
  if (!enabled_) {
    // Due while the timer is off, inside its own event (a message box of the event
    // runs a message loop): no event now, and the native timer stops until the
    // timer is enabled again.
    if (armed_) Arm();
    return;
  }
  firedAt_ = std::chrono::steady_clock::now();
  if (shortened_) {  // back to the whole interval for the events after this one
    shortened_ = false;
    StartTicking(interval_);
  }
  EventScope event(*this);
  if (onTimer_) onTimer_();
  if (event.destroyed) return;  // nothing of the timer is left to settle
  // Off at the end of its event: the native timer stops. On again: the native
  // timer, if it still runs, is due one interval after this event began, as a
  // periodic timer is; if it was stopped meanwhile, it is armed for the rest of
  // the interval.
  if (enabled_ != armed_) Arm();
}

}  // namespace platform
