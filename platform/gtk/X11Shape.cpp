// Runs only on an X11 session: a window's drawn and input shapes, given to its X
// window with the shape extension.
#include <algorithm>
#include <span>
#include <vector>

#include "platform/gtk/Region.h"
#include "platform/gtk/X11Session.h"

// Last: X11 defines macros (None, Bool) that the headers above use as names.
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace platform::gtk {
namespace {

// Sets one of the X window's shapes (drawn or input) to region; null: none. The
// region is in layout pixels; the X window has GDK's scale, so each of its
// rectangles is enlarged by that.
void SetXShape(GdkWindow* gdkWindow, int kind, const pixman_region32_t* region) {
  const int scale = std::max(1, gdk_window_get_scale_factor(gdkWindow));
  Display* display = GDK_WINDOW_XDISPLAY(gdkWindow);
  const ::Window xWindow = GDK_WINDOW_XID(gdkWindow);
  if (region == nullptr) {
    XShapeCombineMask(display, xWindow, kind, 0, 0, 0, ShapeSet);
    return;
  }
  const std::span<const pixman_box32_t> boxes = Boxes(*region);
  std::vector<XRectangle> rects;
  rects.reserve(boxes.size());
  for (const pixman_box32_t& box : boxes) {
    rects.push_back(XRectangle{static_cast<short>(box.x1 * scale),
                               static_cast<short>(box.y1 * scale),
                               static_cast<unsigned short>((box.x2 - box.x1) * scale),
                               static_cast<unsigned short>((box.y2 - box.y1) * scale)});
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
void X11SessionCalls::SetShape(GtkWidget* window, const pixman_region32_t* shape) const {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  if (gdkWindow == nullptr) return;
  SetXShape(gdkWindow, ShapeBounding, shape);
  SetXShape(gdkWindow, ShapeInput, shape);
}

}  // namespace platform::gtk
