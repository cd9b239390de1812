#pragma once
// How our handlers run from GTK's and GLib's C code: what they throw is kept, the
// native loops are asked to end, and the C++ caller rethrows it.
#include <gtk/gtk.h>

#include <exception>
#include <utility>

namespace platform::gtk {

// Our handlers run from GTK's and GLib's C code (signals, event dispatch, timeouts),
// which an exception must never unwind. A callback runs them through RunHandler:
// what they throw is kept and every native loop that is running is asked to end
// (popup menus, modal loops, the main loop). The C++ function that started the
// native call (a loop, a dispatch) calls RethrowKept once that call has returned,
// so the exception goes on from there as if GTK had not been in between.
void KeepException(std::exception_ptr exception);
bool ExceptionKept();
void RethrowKept();  // does nothing when nothing is kept

template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    KeepException(std::current_exception());
  }
}

// Runs loop until it is quit, or until a handler run in it throws (at once when an
// exception is kept already); the caller rethrows with RethrowKept.
void RunLoop(GMainLoop* loop);

}  // namespace platform::gtk
