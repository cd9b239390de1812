#include "platform/Timer.h"

#include <unordered_map>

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
  gtk::RunHandler([timer] { timer->TimerFired(reinterpret_cast<std::intptr_t>(timer)); });
  const auto found = Sources().find(timer);
  return found != Sources().end() && found->second == self ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

}  // namespace

void Timer::StartTicking(int delayMs) { StartSource(this, delayMs); }
void Timer::StopTicking() { StopSource(this); }

}  // namespace platform
