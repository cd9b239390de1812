#include "platform/Line.h"

#include "platform/Screen.h"
#include "platform/win32/Scoped.h"

namespace platform {

void Line::Paint(DeviceContext dc) {
  HDC target = win32::ToHdc(dc);
  const COLORREF colour =
      design_.color == kWindowTextColor ? ::GetSysColor(COLOR_WINDOWTEXT) : design_.color;
  win32::ScopedGdiObj<HPEN> pen(::CreatePen(PS_SOLID, design_.widthPixels, colour));
  win32::ScopedSelectObject selected(target, pen.get());
  ::MoveToEx(target, Screen::TwipsToPixelsX(design_.x1), Screen::TwipsToPixelsY(design_.y1),
             nullptr);
  ::LineTo(target, Screen::TwipsToPixelsX(design_.x2), Screen::TwipsToPixelsY(design_.y2));
}

}  // namespace platform
