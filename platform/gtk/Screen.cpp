// The screen's width on Linux: the primary monitor's, in layout pixels (GDK's
// monitor geometry is in those already).
#include "platform/Screen.h"

#include "platform/gtk/Monitor.h"

namespace platform::Screen {

double Width() {
  GdkMonitor* monitor = gtk::PrimaryMonitor();
  if (monitor == nullptr) return 0;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  return area.width * TwipsPerPixelX();
}

}  // namespace platform::Screen
