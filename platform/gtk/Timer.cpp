// Timers on Linux: a GLib source of our own for each ticking timer, periodic as the
// Windows timer is.
#include "platform/Timer.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>

#include "platform/gtk/FormNative.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Handlers.h"

namespace platform {
namespace {

// A timer's GLib source, due at dueUs on the monotonic clock (-1: not due). It
// lives as long as the timer ticks, and also while a timer that switched itself off
// in its own event waits there to be switched on again: moving the due time costs
// far less than a new timeout source each time. The source keeps its due time
// itself and tells the loop how long it may wait (PrepareTimer) instead of using
// GLib's ready time: GLib wakes the loop whenever the ready time of a source that
// is not blocked moves, and one that may recurse never is, so each tick would wake
// the very loop that runs it once more (a write and a read of its wake-up file).
struct TimerSource {
  GSource source;
  Timer* timer;
  gint64 intervalUs;
  gint64 dueUs;
  int dispatching;  // events of the timer running, one inside the other
};

// The loop waits no longer than until the timer is due, to the millisecond
// rounded up, so that the event is never raised early.
gboolean PrepareTimer(GSource* base, gint* timeoutMs) {
  const gint64 due = reinterpret_cast<TimerSource*>(base)->dueUs;
  if (due < 0) {
    *timeoutMs = -1;
    return FALSE;
  }
  const gint64 left = due - g_get_monotonic_time();
  if (left <= 0) {
    *timeoutMs = 0;
    return TRUE;
  }
  *timeoutMs = static_cast<gint>(std::min<gint64>((left + 999) / 1000, G_MAXINT));
  return FALSE;
}

gboolean CheckTimer(GSource* base) {
  const gint64 due = reinterpret_cast<TimerSource*>(base)->dueUs;
  return due >= 0 && g_get_monotonic_time() >= due;
}

std::unordered_map<const Timer*, TimerSource*>& Sources() {
  static auto* sources = new std::unordered_map<const Timer*, TimerSource*>;
  return *sources;
}

// Periodic, as the native timer on Windows is: the next event is due one interval
// after this one was due (NextPeriodicDue), also for a loop nested in the event (a
// message box), which may raise it. A timer stopped during its event gives its
// source up once the outermost event has run; the timer may be gone by then, so it
// is not looked at.
gboolean DispatchTimer(GSource* base, GSourceFunc, gpointer) {
  auto* source = reinterpret_cast<TimerSource*>(base);
  Timer* timer = source->timer;
  using std::chrono::microseconds;
  const gint64 now = g_get_monotonic_time();
  const gint64 due = source->dueUs;
  source->dueUs = NextPeriodicDue(microseconds(due >= 0 ? due : now), microseconds(now),
                                  microseconds(source->intervalUs))
                      .count();
  ++source->dispatching;
  // A timer's event mostly redraws what the last one drew, after a sleep that let
  // most of it go from the processor's caches: asked for at once, its misses overlap.
  gtk::PrefetchRegions();
  FormEvents::Prefetch(timer->Owner());
  RunHandler([timer] { timer->TimerFired(reinterpret_cast<std::intptr_t>(timer)); });
  --source->dispatching;
  if (source->dueUs != -1 || source->dispatching > 0) return G_SOURCE_CONTINUE;
  const auto found = Sources().find(timer);
  if (found != Sources().end() && found->second == source) Sources().erase(found);
  return G_SOURCE_REMOVE;
}

GSourceFuncs g_timerFuncs = {&PrepareTimer, &CheckTimer, &DispatchTimer, nullptr, nullptr, nullptr};

void StopSource(const Timer* timer) {
  const auto found = Sources().find(timer);
  if (found == Sources().end()) return;
  TimerSource* source = found->second;
  if (source->dispatching > 0) {
    source->dueUs = -1;  // given up after the event, unless armed again
    return;
  }
  Sources().erase(found);
  g_source_destroy(&source->source);
}

void StartSource(Timer* timer, int delayMs) {
  TimerSource*& source = Sources()[timer];
  if (source == nullptr) {
    source = reinterpret_cast<TimerSource*>(g_source_new(&g_timerFuncs, sizeof(TimerSource)));
    source->timer = timer;
    source->dispatching = 0;
    g_source_set_can_recurse(&source->source, TRUE);
    g_source_attach(&source->source, nullptr);
    g_source_unref(&source->source);  // the main context keeps it
  }
  source->intervalUs = static_cast<gint64>(delayMs) * 1000;
  source->dueUs = g_get_monotonic_time() + source->intervalUs;
}

}  // namespace

void Timer::StartTicking(int delayMs) { StartSource(this, delayMs); }
void Timer::StopTicking() { StopSource(this); }

}  // namespace platform
