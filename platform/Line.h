#pragma once
// A line control: a straight line between two points, drawn over its form's surface
// with the windowless controls, in the order the controls were made.
#include "platform/Control.h"

namespace platform {

// The system's window-text colour, looked up each time the line is drawn.
constexpr Color kWindowTextColor = 0x80000008;

// End points in twips within the form's client area; they may lie outside it.
struct LineDesign {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Color color = kWindowTextColor;
  int widthPixels = 1;
};

class Line : public Control {
 public:
  Line(Form& owner, LineDesign design) : Control(owner), design_(design) {}

  void Paint(DeviceContext dc) override;

 private:
  LineDesign design_;
};

}  // namespace platform
