#include "platform/Timer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/Form.h"
#include "platform/Handlers.h"
#include "platform/win32/DueTimers.h"

namespace platform {
namespace {

using std::chrono::microseconds;

// An armed timer: the window whose procedure gets its WM_TIMER, when it is due
// next, and its period. The id is the timer's address, unique in the process.
struct ArmedTimer {
  UINT_PTR id;
  HWND window;
  microseconds due;
  microseconds period;
};

std::vector<ArmedTimer>& Armed() {
  static auto* armed = new std::vector<ArmedTimer>;
  return *armed;
}

int g_systemLoops = 0;  // loops of the system running, one inside the other

microseconds Now() {
  return std::chrono::duration_cast<microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

ArmedTimer* Find(UINT_PTR id) {
  const auto found = std::find_if(Armed().begin(), Armed().end(),
                                  [id](const ArmedTimer& timer) { return timer.id == id; });
  return found == Armed().end() ? nullptr : &*found;
}

// Whole milliseconds from now until `due`, rounded up so that a wait that long
// ends with the timer due; 0 when it is due already.
DWORD MillisecondsUntil(microseconds due) {
  const auto left = (due - Now()).count();
  return left <= 0 ? 0 : static_cast<DWORD>((left + 999) / 1000);
}

// What ends the loops' wait when the earliest timer is due: a waitable timer of the
// system, set for that timer's due time with its period. Under Wine a wait that
// runs out its timeout gives up the processor as it returns, and the window
// server's answer to the tick's first question then waits for the thread's next
// turn: one more wake-up a tick. A wait that an object ends does not. On a timer's
// periodic schedule the object is set once: it expires one period after each
// expiry by itself, so a tick asks the window server nothing more.
struct WakeTimer {
  HANDLE handle = nullptr;
  bool set = false;
  microseconds next{};    // when it expires next, on the loops' clock
  microseconds period{};  // the period it was set with

  // Makes it expire at `due` and every `period` after; false when there is none.
  bool ExpiresAt(microseconds due, microseconds period_) {
    if (handle == nullptr) return false;
    if (set && next == due && period == period_) return true;
    LARGE_INTEGER relative;
    relative.QuadPart = -std::max<long long>(1, (due - Now()).count() * 10);  // 100 ns units
    const auto periodMs = std::chrono::duration_cast<std::chrono::milliseconds>(period_).count();
    set = ::SetWaitableTimer(handle, &relative, static_cast<LONG>(periodMs), nullptr, nullptr,
                             FALSE) != FALSE;
    next = due;
    period = period_;
    return set;
  }

  // The wait took one expiry: the next lies a period later, past now.
  void Expired() {
    const microseconds now = Now();
    if (period <= microseconds::zero()) {
      set = false;
      return;
    }
    do next += period; while (next <= now);
  }
};

WakeTimer& TheWakeTimer() {
  static WakeTimer wake{::CreateWaitableTimerW(nullptr, FALSE, nullptr)};
  return wake;
}

// The event, as the window's procedure takes a WM_TIMER of the timer. The timer
// may be gone when it returns.
void RunEvent(HWND window, UINT_PTR id) {
  const auto procedure = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC));
  if (procedure == nullptr) {  // the window is gone, and its timers with it
    Armed().erase(std::remove_if(Armed().begin(), Armed().end(),
                                 [id](const ArmedTimer& timer) { return timer.id == id; }),
                  Armed().end());
    return;
  }
  ::CallWindowProcW(procedure, window, WM_TIMER, id, 0);
}

// The next event of a periodic timer is due one interval after this one was due,
// also when the event runs late.
void TakeTurn(ArmedTimer& timer) { timer.due = NextPeriodicDue(timer.due, Now(), timer.period); }

void CALLBACK SystemTimerFired(HWND window, UINT, UINT_PTR id, DWORD);

// The system's timer for a loop of the system, set for when the timer is next due.
void ArmForSystemLoop(const ArmedTimer& timer) {
  const DWORD delay = std::max<DWORD>(USER_TIMER_MINIMUM, MillisecondsUntil(timer.due));
  ::SetTimer(timer.window, timer.id, delay, &SystemTimerFired);
}

// Dispatched by whichever loop runs. Only a loop of the system runs the event here;
// the program's own loops run it on the schedule, and a WM_TIMER left over from a
// loop of the system that has ended ends its system timer.
void CALLBACK SystemTimerFired(HWND window, UINT, UINT_PTR id, DWORD) {
  ArmedTimer* timer = Find(id);
  if (timer == nullptr || g_systemLoops == 0) {
    ::KillTimer(window, id);
    return;
  }
  // The system's timer counts whole milliseconds: one early is on time.
  if (timer->due > Now() + std::chrono::milliseconds(1)) {
    ArmForSystemLoop(*timer);
    return;
  }
  TakeTurn(*timer);
  ArmForSystemLoop(*timer);
  RunEvent(window, id);
}

}  // namespace

void Timer::StartTicking(int delayMs) {
  static_assert(kShortestTimerDelay.count() == USER_TIMER_MINIMUM);
  const auto id = reinterpret_cast<UINT_PTR>(this);
  ArmedTimer* timer = Find(id);
  if (timer == nullptr) timer = &Armed().emplace_back(ArmedTimer{id, nullptr, {}, {}});
  timer->window = win32::ToHwnd(Owner().WindowIfLoaded());
  timer->period = std::chrono::milliseconds(delayMs);
  timer->due = Now() + timer->period;
  if (g_systemLoops > 0) ArmForSystemLoop(*timer);
}

void Timer::StopTicking() {
  const auto id = reinterpret_cast<UINT_PTR>(this);
  const ArmedTimer* timer = Find(id);
  if (timer == nullptr) return;
  if (g_systemLoops > 0) ::KillTimer(timer->window, id);
  Armed().erase(Armed().begin() + (timer - Armed().data()));
}

}  // namespace platform

namespace platform::win32 {

bool WaitForMessageOrTimer() {
  // With MWMO_INPUTAVAILABLE a message queued before the wait began ends it too.
  if (Armed().empty()) {
    ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return true;
  }
  const ArmedTimer& earliest = *std::min_element(
      Armed().begin(), Armed().end(),
      [](const ArmedTimer& a, const ArmedTimer& b) { return a.due < b.due; });
  const DWORD wait = MillisecondsUntil(earliest.due);
  WakeTimer& wake = TheWakeTimer();
  if (wait == 0 || !wake.ExpiresAt(earliest.due, earliest.period)) {
    return ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE) !=
           WAIT_TIMEOUT;
  }
  const DWORD woken =
      ::MsgWaitForMultipleObjectsEx(1, &wake.handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (woken == WAIT_FAILED) {  // the loops go on with the wait's timeout alone
    wake.handle = nullptr;
    return true;
  }
  if (woken != WAIT_OBJECT_0) return true;
  wake.Expired();
  return false;
}

// Each due timer takes its turn before its event runs, so its next turn lies ahead
// of `now` and no timer runs twice here; an event may arm and stop timers, end the
// program (the exception is kept), or run a loop that runs timers itself.
void RunDueTimers() {
  const microseconds now = Now();
  while (!ExceptionKept()) {
    const auto due = std::find_if(Armed().begin(), Armed().end(),
                                  [now](const ArmedTimer& timer) { return timer.due <= now; });
    if (due == Armed().end()) return;
    TakeTurn(*due);
    RunEvent(due->window, due->id);
  }
}

void SystemLoopBegins() {
  if (g_systemLoops++ > 0) return;
  for (const ArmedTimer& timer : Armed()) ArmForSystemLoop(timer);
}

void SystemLoopEnds() {
  if (--g_systemLoops > 0) return;
  for (const ArmedTimer& timer : Armed()) ::KillTimer(timer.window, timer.id);
}

}  // namespace platform::win32
