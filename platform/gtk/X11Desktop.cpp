// Runs only on an X11 session: the work area, as the window manager publishes it on
// the root window or, where it publishes none, as the docks' reserved edges leave
// it; the watch on both; and a docked strip's standing on every workspace and its
// place as asked.
#include <algorithm>
#include <vector>

#include "platform/gtk/X11Session.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

namespace platform::gtk {
namespace {

void (*g_workAreaMayHaveChanged)() = nullptr;

bool ManagerPublishesWorkArea() {
  return gdk_x11_screen_supports_net_wm_hint(gdk_screen_get_default(),
                                             gdk_atom_intern_static_string("_NET_WORKAREA"));
}

// The edges a window reserves, in device pixels from the screen's edges, with the
// span of each along its edge: left, right, top, bottom, then the start and end
// of each in that order (the partial form); the plain form reserves whole edges.
struct Strut {
  long edge[4] = {};
  long start[4] = {};
  long end[4] = {};
};

enum StrutEdge { kLeft, kRight, kTop, kBottom };

bool ReadCardinals(Display* display, ::Window window, const char* name, std::size_t count,
                   std::vector<long>& values) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, gdk_x11_get_xatom_by_name(name), 0,
                                        static_cast<long>(count), False, XA_CARDINAL, &type,
                                        &format, &items, &after, &data);
  const bool complete = status == Success && type == XA_CARDINAL && format == 32 &&
                        items >= count;
  if (complete) {
    const auto* longs = reinterpret_cast<const long*>(data);  // Xlib's form of 32-bit items
    values.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return complete;
}

bool ReadStrut(Display* display, ::Window window, long screenWidth, long screenHeight,
               Strut& strut) {
  std::vector<long> values;
  if (ReadCardinals(display, window, "_NET_WM_STRUT_PARTIAL", 12, values)) {
    for (int i = 0; i < 4; ++i) {
      strut.edge[i] = values[i];
      strut.start[i] = values[4 + 2 * i];
      strut.end[i] = values[5 + 2 * i];
    }
    return true;
  }
  if (!ReadCardinals(display, window, "_NET_WM_STRUT", 4, values)) return false;
  for (int i = 0; i < 4; ++i) {
    strut.edge[i] = values[i];
    strut.start[i] = 0;
    strut.end[i] = (i == kLeft || i == kRight ? screenHeight : screenWidth) - 1;
  }
  return true;
}

bool Overlap(long start, long end, long from, long to) { return start < to && end >= from; }

// The windows that may be docks: the root's shown children, and theirs, since a
// window manager puts a client window into a frame of its own (a dock too, under
// some). The program's own windows are left out: they reserve nothing, and their
// events are GDK's. From now on their property changes are reported too, beside
// whatever was asked of them before (GDK watches some foreign windows): a dock that
// reserves an edge, or another thickness, after it is shown says so there.
std::vector<::Window> ShownTopLevels(GdkDisplay* gdkDisplay) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  std::vector<::Window> found;
  std::vector<::Window> level{DefaultRootWindow(display)};
  for (int depth = 0; depth < 2; ++depth) {
    std::vector<::Window> next;
    for (const ::Window parent : level) {
      ::Window root = 0, parentOfParent = 0;
      ::Window* children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) continue;
      for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable ||
            gdk_x11_window_lookup_for_display(gdkDisplay, children[i]) != nullptr) {
          continue;
        }
        if ((attributes.your_event_mask & PropertyChangeMask) == 0) {
          XSelectInput(display, children[i], attributes.your_event_mask | PropertyChangeMask);
        }
        found.push_back(children[i]);
        next.push_back(children[i]);
      }
      if (children != nullptr) XFree(children);
    }
    level.swap(next);
  }
  return found;
}

// The monitor less every edge that a shown window reserves over it, in layout
// pixels. A window that goes away while it is read reserves nothing.
GdkRectangle AreaLeftByStruts(GdkMonitor* monitor) {
  GdkDisplay* gdkDisplay = gdk_monitor_get_display(monitor);
  Display* display = GDK_DISPLAY_XDISPLAY(gdkDisplay);
  const int scale = std::max(1, gdk_monitor_get_scale_factor(monitor));
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  long left = geometry.x * scale, top = geometry.y * scale;
  long right = left + geometry.width * scale, bottom = top + geometry.height * scale;
  const long screenWidth = DisplayWidth(display, DefaultScreen(display));
  const long screenHeight = DisplayHeight(display, DefaultScreen(display));
  const long monitorLeft = left, monitorTop = top, monitorRight = right, monitorBottom = bottom;

  gdk_x11_display_error_trap_push(gdkDisplay);
  for (const ::Window window : ShownTopLevels(gdkDisplay)) {
    Strut strut;
    if (!ReadStrut(display, window, screenWidth, screenHeight, strut)) continue;
    if (strut.edge[kLeft] > 0 &&
        Overlap(strut.start[kLeft], strut.end[kLeft], monitorTop, monitorBottom)) {
      left = std::max(left, strut.edge[kLeft]);
    }
    if (strut.edge[kRight] > 0 &&
        Overlap(strut.start[kRight], strut.end[kRight], monitorTop, monitorBottom)) {
      right = std::min(right, screenWidth - strut.edge[kRight]);
    }
    if (strut.edge[kTop] > 0 &&
        Overlap(strut.start[kTop], strut.end[kTop], monitorLeft, monitorRight)) {
      top = std::max(top, strut.edge[kTop]);
    }
    if (strut.edge[kBottom] > 0 &&
        Overlap(strut.start[kBottom], strut.end[kBottom], monitorLeft, monitorRight)) {
      bottom = std::min(bottom, screenHeight - strut.edge[kBottom]);
    }
  }
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
  if (right <= left || bottom <= top) return geometry;  // docks that leave nothing
  // Layout pixels, rounded inwards.
  const int x = static_cast<int>((left + scale - 1) / scale);
  const int y = static_cast<int>((top + scale - 1) / scale);
  return GdkRectangle{x, y, static_cast<int>(right / scale) - x,
                      static_cast<int>(bottom / scale) - y};
}

bool IsStrut(Atom property) {
  return property == gdk_x11_get_xatom_by_name("_NET_WM_STRUT_PARTIAL") ||
         property == gdk_x11_get_xatom_by_name("_NET_WM_STRUT");
}

// Window managers publish the work area of each workspace on the root window, and
// which workspace is shown: a panel on one workspace only gives that one a work
// area of its own. Where they publish none, a dock that is shown, hidden or goes,
// or that reserves another thickness, changes the area.
GdkFilterReturn WatchDesktopEvents(GdkXEvent* xevent, GdkEvent*, gpointer) {
  const auto* event = static_cast<const XEvent*>(xevent);
  switch (event->type) {
    case PropertyNotify: {
      const Atom property = event->xproperty.atom;
      if (property == gdk_x11_get_xatom_by_name("_NET_WORKAREA") ||
          property == gdk_x11_get_xatom_by_name("_NET_CURRENT_DESKTOP") ||
          property == gdk_x11_get_xatom_by_name("_NET_SUPPORTED") || IsStrut(property)) {
        g_workAreaMayHaveChanged();
      }
      break;
    }
    case MapNotify:
    case UnmapNotify:
    case DestroyNotify:
      if (!ManagerPublishesWorkArea()) g_workAreaMayHaveChanged();
      break;
    default:
      break;
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace

GdkRectangle X11SessionCalls::WorkArea(GdkMonitor* monitor) const {
  if (!ManagerPublishesWorkArea()) return AreaLeftByStruts(monitor);
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// The root's own events pass the root's filter; a dock's property change reaches
// only the filter of every window, as GDK knows no window of it.
void X11SessionCalls::WatchWorkArea(void (*mayHaveChanged)()) const {
  g_workAreaMayHaveChanged = mayHaveChanged;
  GdkWindow* root = gdk_get_default_root_window();
  gdk_window_set_events(root, static_cast<GdkEventMask>(gdk_window_get_events(root) |
                                                        GDK_PROPERTY_CHANGE_MASK |
                                                        GDK_SUBSTRUCTURE_MASK));
  gdk_window_add_filter(nullptr, &WatchDesktopEvents, nullptr);
}

// A borderless window without a taskbar entry can be found only where it stands,
// so it stands on every workspace, as panels and docked strips do. Compositing
// managers (mutter) draw a shadow around a window that draws none of its own; a
// window that names the extents of its own frame, none here, gets none, so that
// nothing is drawn beside the strip's pictures.
void X11SessionCalls::PrepareDockedWindow(GtkWindow* window) const {
  gtk_window_stick(window);
  g_signal_connect_after(window, "realize", G_CALLBACK(+[](GtkWidget* realized, gpointer) {
                           gdk_window_set_shadow_width(gtk_widget_get_window(realized), 0, 0,
                                                       0, 0);
                         }),
                         nullptr);
}

// Straight to the X window, and with no border: GTK would not ask again for the
// place it asked for last, and a manager that gives every window a border of its
// own (awesome) takes it off when the window asks for none.
void X11SessionCalls::PlaceDockedWindowAgain(GtkWidget* window, int x, int y) const {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (gdkWindow == nullptr) return;
  const int scale = std::max(1, gdk_window_get_scale_factor(gdkWindow));
  XWindowChanges changes{};
  changes.x = x * scale;
  changes.y = y * scale;
  changes.border_width = 0;
  XConfigureWindow(GDK_WINDOW_XDISPLAY(gdkWindow), GDK_WINDOW_XID(gdkWindow),
                   CWX | CWY | CWBorderWidth, &changes);
}

}  // namespace platform::gtk
