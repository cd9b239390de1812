#include "platform/Timer.h"

#include "platform/Form.h"
#include "platform/win32/Native.h"

namespace platform {

// The timer's id is the control's address, unique within its window; setting a
// timer of that id again replaces it.
void Timer::StartTicking(int delayMs) {
  static_assert(kShortestTimerDelay.count() == USER_TIMER_MINIMUM);
  ::SetTimer(win32::ToHwnd(Owner().WindowIfLoaded()), reinterpret_cast<UINT_PTR>(this),
             static_cast<UINT>(delayMs), nullptr);
}

void Timer::StopTicking() {
  ::KillTimer(win32::ToHwnd(Owner().WindowIfLoaded()), reinterpret_cast<UINT_PTR>(this));
}

}  // namespace platform
