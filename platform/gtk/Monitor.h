#pragma once
// The primary monitor on Linux and the watch on its work area, which panels and
// docks change while the program runs.
#include <gtk/gtk.h>

namespace platform::gtk {

// The primary monitor (the first one when none is marked primary), or null
// without a display.
GdkMonitor* PrimaryMonitor();

// From now on, a change of the primary monitor's work area is told to every loaded
// form (once the change has settled, from an idle source). Called once at start-up.
void WatchWorkArea();

// The primary monitor's work area in layout pixels: the monitor less the panels and
// docks at its edges; empty without a display.
GdkRectangle PrimaryWorkArea();

}  // namespace platform::gtk
