// Line controls on Linux: a cairo stroke over the form's surface, on whole pixels.
#include "platform/Line.h"

#include "platform/Screen.h"
#include "platform/gtk/Surface.h"

namespace platform {

// A line of odd width is centred on the middle of its pixel row or column, so that
// a one-pixel line covers exactly one row of pixels, as a Windows pen does.
void Line::Paint(DeviceContext dc) {
  gtk::DcDrawing drawing(dc);
  if (!drawing) return;
  cairo_t* cr = drawing.get();
  const Color colour = design_.color == kWindowTextColor ? Rgb(0, 0, 0) : design_.color;
  const double centre = design_.widthPixels % 2 != 0 ? 0.5 : 0.0;
  gtk::SetSourceColor(cr, colour);
  cairo_set_line_width(cr, design_.widthPixels);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_move_to(cr, Screen::TwipsToPixelsX(design_.x1) + centre,
                Screen::TwipsToPixelsY(design_.y1) + centre);
  cairo_line_to(cr, Screen::TwipsToPixelsX(design_.x2) + centre,
                Screen::TwipsToPixelsY(design_.y2) + centre);
  cairo_stroke(cr);
}

}  // namespace platform
