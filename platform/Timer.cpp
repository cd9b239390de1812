#include "platform/Timer.h"

#include <utility>

#include "platform/Form.h"
#include "platform/WindowsHeaders.h"

namespace platform {

Timer::Timer(Form& owner, int intervalMs, std::function<void()> onTimer)
    : Control(owner), interval_(intervalMs), onTimer_(std::move(onTimer)) {}

void Timer::SetEnabled(bool enabled) {
  LoadOwner();
  enabled_ = enabled;
  Arm();
}

// The timer's id is the control's address, unique within its window.
void Timer::Arm() {
  HWND window = ToHwnd(Owner().WindowIfLoaded());
  const auto id = reinterpret_cast<UINT_PTR>(this);
  if (armed_) ::KillTimer(window, id);
  armed_ = enabled_ && interval_ > 0 && window != nullptr;
  if (armed_) ::SetTimer(window, id, static_cast<UINT>(interval_), nullptr);
}

void Timer::Create() {
  if (enabled_) Arm();
}

Timer::~Timer() { Destroy(); }

void Timer::Destroy() {
  if (armed_) ::KillTimer(ToHwnd(Owner().WindowIfLoaded()), reinterpret_cast<UINT_PTR>(this));
  armed_ = false;
}

void Timer::TimerFired(std::intptr_t timerId) {
  if (timerId != reinterpret_cast<std::intptr_t>(this) || !enabled_) return;
  if (onTimer_) onTimer_();
}

}  // namespace platform
