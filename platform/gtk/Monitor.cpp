// The primary monitor on Linux and the watch on its work area: panels and docks
// publish it on the root window, and monitors come and go.
#include "platform/gtk/Monitor.h"

#include "platform/Form.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/Handlers.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <gdk/gdkx.h>

namespace platform::gtk {
namespace {

GdkRectangle g_workArea{};

GdkRectangle CurrentWorkArea() {
  GdkRectangle area{};
  if (GdkMonitor* monitor = PrimaryMonitor()) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

gboolean CheckWorkArea(gpointer) {
  const GdkRectangle area = CurrentWorkArea();
  if (gdk_rectangle_equal(&area, &g_workArea)) return G_SOURCE_REMOVE;
  g_workArea = area;
  RunHandler([] {
    for (Form* form : LoadedForms()) FormEvents::WorkAreaChanged(*form);
  });
  return G_SOURCE_REMOVE;
}

void WorkAreaMayHaveChanged() { g_idle_add(&CheckWorkArea, nullptr); }

// Window managers and panels publish the work area on the root window.
GdkFilterReturn WatchRootProperties(GdkXEvent* xevent, GdkEvent*, gpointer) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type == PropertyNotify &&
      event->xproperty.atom == gdk_x11_get_xatom_by_name("_NET_WORKAREA")) {
    WorkAreaMayHaveChanged();
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void WatchWorkArea() {
  g_workArea = CurrentWorkArea();
  GdkScreen* screen = gdk_screen_get_default();
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(+[](GdkScreen*, gpointer) {
                     WorkAreaMayHaveChanged();
                   }),
                   nullptr);
  g_signal_connect(screen, "size-changed", G_CALLBACK(+[](GdkScreen*, gpointer) {
                     WorkAreaMayHaveChanged();
                   }),
                   nullptr);
  GdkWindow* root = gdk_get_default_root_window();
  gdk_window_set_events(root,
                        static_cast<GdkEventMask>(gdk_window_get_events(root) |
                                                  GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, &WatchRootProperties, nullptr);
}

GdkMonitor* PrimaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor != nullptr ? monitor : gdk_display_get_monitor(display, 0);
}

}  // namespace platform::gtk
