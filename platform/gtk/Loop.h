#pragma once
// The display and the native loops on Linux: start-up, where every event of the
// display passes, the input that a nested loop keeps for itself, and the
// exceptions of our handlers, kept while GTK's C code is between them and the C++
// caller.
#include <gtk/gtk.h>

#include <exception>
#include <utility>

namespace platform::gtk {

// Opens the X display and prepares the event handling: the input that a popup
// menu or modal form keeps queued, the end of the session on SIGTERM, SIGINT and
// SIGHUP, and the watch on the work area. False, after one line on stderr, when
// there is no X display.
bool Start(int* argc, char*** argv);

// Ends the event loop of App::Run (or keeps it from starting) once no form is left;
// NoFormsLeft tells whether it was asked to.
void QuitEventLoop();
bool NoFormsLeft();

// While one of these lives with defer set, keyboard and mouse input that the
// display delivers is put aside; when the outermost one ends, what was put aside
// goes back to the display's queue in its order, for the loop that reads it.
class InputDeferral {
 public:
  explicit InputDeferral(bool defer);
  ~InputDeferral();
  InputDeferral(const InputDeferral&) = delete;
  InputDeferral& operator=(const InputDeferral&) = delete;

 private:
  bool wasDeferring_;
};

// Waits for the display to answer what was asked of it and handles its pending
// events now, but for keyboard and mouse input, which stays queued in its order for
// the loop that reads it. Timers and other sources do not run.
void HandleWindowEventsNow();

// The X server's time now, the clock of its events and grabs (one round trip).
guint32 ServerTime(GdkWindow* window);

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
