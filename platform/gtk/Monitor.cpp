// The primary monitor on Linux and the watch on its work area: panels and docks
// change it, and monitors come and go.
#include "platform/gtk/Monitor.h"

#include "platform/Form.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/Handlers.h"
#include "platform/gtk/Session.h"

namespace platform::gtk {
namespace {

GdkRectangle g_workArea{};
guint g_checkSource = 0;  // the pending check, 0 when none

gboolean CheckWorkArea(gpointer) {
  g_checkSource = 0;
  const GdkRectangle area = PrimaryWorkArea();
  if (gdk_rectangle_equal(&area, &g_workArea)) return G_SOURCE_REMOVE;
  g_workArea = area;
  RunHandler([] {
    for (Form* form : LoadedForms()) FormEvents::WorkAreaChanged(*form);
  });
  return G_SOURCE_REMOVE;
}

// One check for a burst of changes: reading the area may cost round trips.
void WorkAreaMayHaveChanged() {
  if (g_checkSource == 0) g_checkSource = g_idle_add(&CheckWorkArea, nullptr);
}

}  // namespace

void WatchWorkArea() {
  g_workArea = PrimaryWorkArea();
  GdkScreen* screen = gdk_screen_get_default();
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(+[](GdkScreen*, gpointer) {
                     WorkAreaMayHaveChanged();
                   }),
                   nullptr);
  g_signal_connect(screen, "size-changed", G_CALLBACK(+[](GdkScreen*, gpointer) {
                     WorkAreaMayHaveChanged();
                   }),
                   nullptr);
  CurrentSession().WatchWorkArea(&WorkAreaMayHaveChanged);
}

GdkMonitor* PrimaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor != nullptr ? monitor : gdk_display_get_monitor(display, 0);
}

GdkRectangle PrimaryWorkArea() {
  GdkMonitor* monitor = PrimaryMonitor();
  return monitor != nullptr ? CurrentSession().WorkArea(monitor) : GdkRectangle{};
}

}  // namespace platform::gtk
