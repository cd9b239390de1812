#pragma once
// The display's events on Linux: start-up, where every event of the display
// passes, the input that a nested loop keeps for itself, and the end of the main
// loop once no form is left.
#include <gtk/gtk.h>

namespace platform::gtk {

// Opens the display, Wayland or X11 (ChooseDisplayKind), and prepares the event
// handling: the input that a popup menu or modal form keeps queued, the end of the
// session on SIGTERM, SIGINT and SIGHUP, and the watch on the work area. False,
// after one line on stderr, when no display opens.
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

// Services what is pending once: every source of the main loop that is ready now
// is dispatched, whatever its priority, and then each event that the display holds
// read already, until stop() asks to stop. Nothing waits, and the sources are looked
// at once, not again to learn that nothing is left.
void DispatchPendingOnce(bool (*stop)());

// The display's time now, the clock of its events and grabs (one round trip).
guint32 ServerTime(GdkWindow* window);

}  // namespace platform::gtk
