// The screen on Linux: 96 dots per inch, so 15 twips per pixel, and the width of
// the primary monitor.
#include "platform/Screen.h"

#include "platform/gtk/Monitor.h"

namespace platform::Screen {
namespace {
constexpr double kTwipsPerPixel = 15.0;
}  // namespace

double TwipsPerPixelX() { return kTwipsPerPixel; }
double TwipsPerPixelY() { return kTwipsPerPixel; }

double Width() {
  GdkMonitor* monitor = gtk::PrimaryMonitor();
  if (monitor == nullptr) return 0;
  GdkRectangle area;
  gdk_monitor_get_geometry(monitor, &area);
  return area.width * TwipsPerPixelX();
}

}  // namespace platform::Screen
