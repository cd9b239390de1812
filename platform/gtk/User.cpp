// Window shapes, screen metrics, key states and the foreground window on Linux.
#include "platform/User.h"

#include <array>
#include <algorithm>
#include <vector>

#include "platform/Script.h"
#include "platform/gtk/Focus.h"
#include "platform/gtk/FormNative.h"
#include "platform/gtk/HandleTables.h"
#include "platform/gtk/Keys.h"
#include "platform/gtk/Monitor.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace platform::user {
namespace {

// The caption height that Windows reports at 96 dots per inch. The full-screen
// height is reported so that both add up to the work area's bottom edge.
constexpr int kCaptionPixels = 23;

struct KeyState {
  bool down = false;
  bool pressedSinceQuery = false;
};

std::array<KeyState, 256>& Keys() {
  static std::array<KeyState, 256> keys;
  return keys;
}

// The virtual key of a GDK key value, or 0 for a key the game does not poll.
int VirtualKeyOf(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      return VirtualKey::Left;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      return VirtualKey::Up;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      return VirtualKey::Right;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      return VirtualKey::Down;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      return VirtualKey::Space;
    default:
      return 0;
  }
}

// Sets one of the X window's shapes (drawn or input) to region; null: none. The
// region is in layout pixels; the X window has GDK's scale, so each of its
// rectangles is enlarged by that.
void SetXShape(GdkWindow* gdkWindow, int kind, const cairo_region_t* region) {
  const int scale = std::max(1, gdk_window_get_scale_factor(gdkWindow));
  Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
  const ::Window xWindow = GDK_WINDOW_XID(gdkWindow);
  if (region == nullptr) {
    XShapeCombineMask(display, xWindow, kind, 0, 0, 0, ShapeSet);
    return;
  }
  std::vector<XRectangle> rects(static_cast<std::size_t>(cairo_region_num_rectangles(region)));
  for (std::size_t i = 0; i < rects.size(); ++i) {
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(region, static_cast<int>(i), &rect);
    rects[i] = XRectangle{static_cast<short>(rect.x * scale), static_cast<short>(rect.y * scale),
                          static_cast<unsigned short>(rect.width * scale),
                          static_cast<unsigned short>(rect.height * scale)};
  }
  XShapeCombineRectangles(display, xWindow, kind, 0, 0, rects.data(),
                          static_cast<int>(rects.size()), ShapeSet, YXBanded);
}

// The window is realized when its form loads, so its GDK window exists. The shapes
// go to the X window alone, once each: GDK would keep the shape of a hidden window
// to itself until the window is shown, and the strip is never to be shown, not even
// for one frame, without its shape, as a window of Windows is not. GDK is never
// told of them, so it has no shape of its own to give the window again.
void SetShape(GtkWidget* window, const cairo_region_t* shape) {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (gdkWindow == nullptr) return;
  SetXShape(gdkWindow, ShapeBounding, shape);
  SetXShape(gdkWindow, ShapeInput, shape);
}

}  // namespace

// Giving a window its shape costs a trip to the X server and a repaint, so a shape
// equal to the one the window has already is not given again: the window's shape
// stays, and the region, which the window would own, is released here. Both the
// drawn (bounding) and the input shape follow the region.
bool SetWindowRgn(WindowHandle window, RegionHandle region, bool redraw) {
  GtkWidget* widget = gtk::ToWidget(window);
  Form* form = FormOfWindow(widget);
  if (form == nullptr || form->GetNative() == nullptr) return false;
  Form::Native& native = *form->GetNative();
  if (region == RegionHandle{}) {
    SetShape(widget, nullptr);
    native.shape.Reset();
  } else {
    const cairo_region_t* found = gtk::FindRegion(region);
    if (found == nullptr) return false;
    if (native.shape && cairo_region_equal(found, native.shape.get())) {
      gtk::ReleaseRegion(region);
      return true;
    }
    native.shape = gtk::TakeRegion(region);
    SetShape(widget, native.shape.get());
  }
  if (redraw) gtk_widget_queue_draw(widget);
  return true;
}

PixelRect WorkArea() {
  GdkMonitor* monitor = gtk::PrimaryMonitor();
  if (monitor == nullptr) return {};
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  return {area.x, area.y, area.x + area.width, area.y + area.height};
}

int GetSystemMetrics(SystemMetric metric) {
  switch (metric) {
    case SystemMetric::CyCaption:
      return kCaptionPixels;
    case SystemMetric::CyFullScreen:
      return WorkArea().bottom - kCaptionPixels;
    default:
      return 0;
  }
}

std::int16_t GetAsyncKeyState(int virtualKey) {
  if (const auto& scripted = script::Current().keyState) return scripted(virtualKey);
  if (virtualKey < 0 || virtualKey >= static_cast<int>(Keys().size())) return 0;
  KeyState& key = Keys()[virtualKey];
  const int state = (key.down ? 0x8000 : 0) | (key.pressedSinceQuery ? 1 : 0);
  key.pressedSinceQuery = false;
  return static_cast<std::int16_t>(state);
}

WindowHandle GetForegroundWindow() {
  if (const auto& scripted = script::Current().foreground) return scripted();
  GtkWidget* focused = gtk::FocusedFormWindow();
  return focused != nullptr ? gtk::ToHandle(focused) : WindowHandle{};
}

bool SetWindowPosTopmost(WindowHandle window) {
  GtkWidget* widget = gtk::ToWidget(window);
  if (widget == nullptr || !GTK_IS_WINDOW(widget)) return false;
  gtk_window_set_keep_above(GTK_WINDOW(widget), TRUE);
  return true;
}

}  // namespace platform::user

namespace platform::gtk {
// The same shapes again, as they are to be at the window's scale now.
void ApplyShape(GtkWidget* window, const cairo_region_t* shape) { user::SetShape(window, shape); }
}  // namespace platform::gtk

namespace platform::gtk {

gboolean TrackKey(GtkWidget*, GdkEventKey* event, gpointer) {
  const int virtualKey = user::VirtualKeyOf(event->keyval);
  if (virtualKey != 0) {
    auto& key = user::Keys()[virtualKey];
    if (event->type == GDK_KEY_PRESS) {
      key.down = true;
      key.pressedSinceQuery = true;
    } else {
      key.down = false;
    }
  }
  return FALSE;
}

void ReleaseAllKeys() {
  for (auto& key : user::Keys()) key.down = false;
}

}  // namespace platform::gtk
