// Runs only on an X11 session: a window's drawn and input shapes, given to its X
// window with the shape extension.
#include <algorithm>
#include <vector>

#include "platform/gtk/X11Session.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace platform::gtk {
namespace {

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

}  // namespace

// The window is realized when its form loads, so its GDK window exists. The shapes
// go to the X window alone, once each: GDK would keep the shape of a hidden window
// to itself until the window is shown, and the strip is never to be shown, not even
// for one frame, without its shape, as a window of Windows is not. GDK is never
// told of them, so it has no shape of its own to give the window again.
void X11SessionCalls::SetShape(GtkWidget* window, const cairo_region_t* shape) const {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (gdkWindow == nullptr) return;
  SetXShape(gdkWindow, ShapeBounding, shape);
  SetXShape(gdkWindow, ShapeInput, shape);
}

}  // namespace platform::gtk
