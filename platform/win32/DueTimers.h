#pragma once
// The program's timers on Windows. The program's own loops (App::Run, DoEvents,
// a modal form's loop) keep the time themselves: they wait for a message or for the
// earliest timer (a waitable timer of the system, set for it), whichever comes
// first, and run the timer's event when it is due, through its window's procedure
// as a WM_TIMER. Waiting so asks the window server less at every tick than
// fetching a WM_TIMER from the queue does. The loops of the system (a popup
// menu's, a message box's, moving a window) know nothing of this schedule: while
// one runs, each armed timer is a window timer of the system too, whose WM_TIMER
// runs the event when it is due.
#include "platform/win32/Native.h"

namespace platform::win32 {

// Waits until a message is queued (true) or the earliest armed timer is due
// (false); with no timer armed, until a message comes.
bool WaitForMessageOrTimer();

// Runs the event of every timer that is due by now, each once; the next event of a
// timer is due one interval after this one was due.
void RunDueTimers();

// While a loop of the system runs, the armed timers tick in it; the count nests.
void SystemLoopBegins();
void SystemLoopEnds();

class SystemLoopScope {
 public:
  SystemLoopScope() { SystemLoopBegins(); }
  ~SystemLoopScope() { SystemLoopEnds(); }
  SystemLoopScope(const SystemLoopScope&) = delete;
  SystemLoopScope& operator=(const SystemLoopScope&) = delete;
};

}  // namespace platform::win32
