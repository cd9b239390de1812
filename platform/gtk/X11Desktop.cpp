// Runs only on an X11 session: the work area that the window manager publishes on
// the root window, the watch on it, and a docked strip's standing on every
// workspace.
#include "platform/gtk/X11Session.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <gdk/gdkx.h>

namespace platform::gtk {
namespace {

void (*g_workAreaMayHaveChanged)() = nullptr;

// Window managers publish the work area of each workspace on the root window, and
// which workspace is shown: a panel on one workspace only gives that one a work
// area of its own.
GdkFilterReturn WatchRootProperties(GdkXEvent* xevent, GdkEvent*, gpointer) {
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type != PropertyNotify) return GDK_FILTER_CONTINUE;
  const Atom property = event->xproperty.atom;
  if (property == gdk_x11_get_xatom_by_name("_NET_WORKAREA") ||
      property == gdk_x11_get_xatom_by_name("_NET_CURRENT_DESKTOP")) {
    g_workAreaMayHaveChanged();
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

GdkRectangle X11SessionCalls::WorkArea(GdkMonitor* monitor) const {
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return area;
}

void X11SessionCalls::WatchWorkArea(void (*mayHaveChanged)()) const {
  g_workAreaMayHaveChanged = mayHaveChanged;
  GdkWindow* root = gdk_get_default_root_window();
  gdk_window_set_events(root,
                        static_cast<GdkEventMask>(gdk_window_get_events(root) |
                                                  GDK_PROPERTY_CHANGE_MASK));
  gdk_window_add_filter(root, &WatchRootProperties, nullptr);
}

// A borderless window without a taskbar entry can be found only where it stands,
// so it stands on every workspace, as panels and docked strips do.
void X11SessionCalls::PrepareDockedWindow(GtkWindow* window) const { gtk_window_stick(window); }

}  // namespace platform::gtk
