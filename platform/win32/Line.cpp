#include "platform/Line.h"

#include <algorithm>
#include <cmath>

#include "platform/Form.h"
#include "platform/win32/Scoped.h"

namespace platform {

void Line::Paint(DeviceContext dc) {
  HDC target = win32::ToHdc(dc);
  const COLORREF colour =
      design_.color == kWindowTextColor ? ::GetSysColor(COLOR_WINDOWTEXT) : design_.color;
  const Form& form = Owner();
  // The width is in layout pixels, so the line thickens with the form's scale.
  const int width = std::max(1, static_cast<int>(std::lround(design_.widthPixels * form.Scale())));
  win32::ScopedGdiObj<HPEN> pen(::CreatePen(PS_SOLID, width, colour));
  win32::ScopedSelectObject selected(target, pen.get());
  ::MoveToEx(target, form.TwipsToDevice(design_.x1), form.TwipsToDevice(design_.y1), nullptr);
  ::LineTo(target, form.TwipsToDevice(design_.x2), form.TwipsToDevice(design_.y2));
}

}  // namespace platform
