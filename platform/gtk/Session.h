#pragma once
// What a kind of display session provides to the rest of the Linux platform: the
// calls whose form depends on the protocol under GDK (an X11 display, or another
// kind beside it), each made through the session the program runs on. What all
// kinds share stays in the files that call these.
#include <gtk/gtk.h>
#include <pixman.h>

namespace platform::gtk {

class Session {
 public:
  virtual ~Session() = default;

  // Called once, right after GTK has opened the display and before any window is
  // made: the display going away is to end the program quietly, as the end of the
  // session does, and the windows' scale is fitted to the screen where the session
  // lets the program choose it (X11).
  virtual void DisplayOpened() const = 0;

  // The part of monitor that ordinary windows may cover: less the panels and
  // docks that reserve its edges.
  virtual GdkRectangle WorkArea(GdkMonitor* monitor) const = 0;
  // From now on, mayHaveChanged runs whenever the panels, the docks or the shown
  // workspace may have changed the work area (it checks whether they did).
  virtual void WatchWorkArea(void (*mayHaveChanged)()) const = 0;

  // Gives a borderless window without a taskbar entry its standing as a docked
  // strip: on every workspace, as panels are. Called before the window is realized.
  virtual void PrepareDockedWindow(GtkWindow* window) const = 0;
  // Asks once more for the place (x, y in layout pixels) of a docked window that
  // the window manager put elsewhere as it showed it: an offset that its own
  // placement adds, or a border of its frame. Where windows have no place of
  // their own to ask for, nothing.
  virtual void PlaceDockedWindowAgain(GtkWidget* window, int x, int y) const {
    static_cast<void>(window), static_cast<void>(x), static_cast<void>(y);
  }

  // Sets both the drawn and the input shape of a realized window to shape, in
  // layout pixels (null: no shape, the whole window).
  virtual void SetShape(GtkWidget* window, const pixman_region32_t* shape) const = 0;

  // Whether the display gives the keyboard to a window of this program (a popup
  // menu's grab leaves it where it was).
  virtual bool KeyboardFocusIsOurs() const = 0;

  // The display's time now, the clock of its events and grabs (a round trip).
  virtual guint32 ServerTime(GdkWindow* window) const = 0;
};

// Chooses, before GTK opens a display, the kind it is to open: a Wayland display
// where the compositor offers layer-shell (zwlr_layer_shell_v1), which can dock the
// strip, else an X11 one (on Xwayland, in a Wayland session without layer-shell).
// GDK_BACKEND, where the player sets it, wins. Returns the line that explains
// why, should no display of that kind open.
const char* ChooseDisplayKind();

// The session of the display GTK has opened; only once it is open.
const Session& CurrentSession();

// The X11 session (platform/gtk/X11*.cpp).
const Session& X11Session();

// The Wayland session (platform/gtk/Wayland*.cpp).
const Session& WaylandSession();

}  // namespace platform::gtk
