// Runs only on an X11 session: there GDK gives every window of the program one
// whole-number scale (GDK_SCALE, or the desktop's setting), which the program may
// set itself. On other sessions the scale stays the compositor's.
#include "platform/gtk/WindowScale.h"

#include <gtk/gtk.h>

#include "platform/Scale.h"
#include "platform/gtk/Monitor.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <gdk/gdkx.h>

namespace platform::gtk {

// GDK reports the work area in its own pixels, rounded down: the width in screen
// pixels may be up to scale − 1 more than this says, which errs towards a smaller
// scale only on a screen within a few pixels of a multiple of the strip's width.
void FitWindowScaleToScreen() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  GdkMonitor* monitor = PrimaryMonitor();
  if (monitor == nullptr) return;
  const int screenScale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  const int fitting = scale::StripScale(screenScale, area.width * screenScale);
  if (fitting < screenScale) gdk_x11_display_set_window_scale(display, fitting);
}

}  // namespace platform::gtk
