#include "platform/Timer.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <utility>

#include "platform/Form.h"
#include "platform/gtk/Native.h"

namespace platform {
namespace {

// The GLib source that raises each armed timer's events.
std::unordered_map<const Timer*, guint>& Sources() {
  static auto* sources = new std::unordered_map<const Timer*, guint>;
  return *sources;
}

void StopSource(const Timer* timer) {
  const auto found = Sources().find(timer);
  if (found == Sources().end()) return;
  g_source_remove(found->second);
  Sources().erase(found);
}

gboolean RaiseTimer(gpointer data);

void StartSource(Timer* timer, int delayMs) {
  StopSource(timer);
  Sources()[timer] = g_timeout_add(static_cast<guint>(delayMs), &RaiseTimer, timer);
}

// The event may switch the timer off or arm it afresh: this source goes on only
// while it is still the timer's source.
gboolean RaiseTimer(gpointer data) {
  auto* timer = static_cast<Timer*>(data);
  const guint self = g_source_get_id(g_main_current_source());
  timer->TimerFired(reinterpret_cast<std::intptr_t>(timer));
  const auto found = Sources().find(timer);
  return found != Sources().end() && found->second == self ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

constexpr int kShortestDelayMs = 10;  // as the shortest Windows timer

}  // namespace

Timer::Timer(Form& owner, int intervalMs, std::function<void()> onTimer)
    : Control(owner), interval_(intervalMs), onTimer_(std::move(onTimer)) {}

void Timer::SetEnabled(bool enabled) {
  LoadOwner();
  if (enabled == enabled_) return;  // a running timer keeps its interval
  enabled_ = enabled;
  Arm();
}

// Enabled again during its own event, the timer keeps its rhythm: the next event is
// due one interval after this one began, so the event's own cost does not stretch
// the period (an event that ran longer than the interval is followed at once).
void Timer::Arm() {
  if (armed_) StopSource(this);
  armed_ = enabled_ && interval_ > 0 && Owner().WindowIfLoaded() != WindowHandle{};
  if (!armed_) return;
  int delay = interval_;
  if (firing_) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - firedAt_).count();
    delay = static_cast<int>(std::max<long long>(kShortestDelayMs, interval_ - elapsed));
  }
  shortened_ = delay != interval_;
  StartSource(this, delay);
}

void Timer::Create() {
  if (enabled_) Arm();
}

Timer::~Timer() { Destroy(); }

void Timer::Destroy() {
  if (armed_) StopSource(this);
  armed_ = false;
}

void Timer::TimerFired(std::intptr_t timerId) {
  if (timerId != reinterpret_cast<std::intptr_t>(this) || !enabled_) return;
  firedAt_ = std::chrono::steady_clock::now();
  if (shortened_) {  // back to the whole interval for the events after this one
    shortened_ = false;
    StartSource(this, interval_);
  }
  firing_ = true;
  if (onTimer_) onTimer_();
  firing_ = false;
}

}  // namespace platform
