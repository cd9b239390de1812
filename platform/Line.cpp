/*
 * Strokes the line with a GDI pen that lives for one paint, its end points converted from twips to
 * layout pixels.
 */
#include "platform/Line.h"

#include "platform/Screen.h"
#include "platform/WindowsHeaders.h"

namespace platform {

Line::Line(Form& owner, LineDesign design) : Control(owner), design_(design) {}

void Line::Paint(DeviceContext dc) {
  HDC target = ToHdc(dc);
  // The constant is a marker outside 0x00BBGGRR, so GDI needs the real colour.
  const COLORREF colour =
      design_.color == kWindowTextColor ? ::GetSysColor(COLOR_WINDOWTEXT) : design_.color;
  HPEN pen = ::CreatePen(PS_SOLID, design_.widthPixels, colour);
  // Kept to be selected back, since a pen still selected must not be deleted.
  HGDIOBJ oldPen = ::SelectObject(target, pen);
  ::MoveToEx(target, Screen::TwipsToPixelsX(design_.x1), Screen::TwipsToPixelsY(design_.y1),
             nullptr);
  ::LineTo(target, Screen::TwipsToPixelsX(design_.x2), Screen::TwipsToPixelsY(design_.y2));
  ::SelectObject(target, oldPen);
  ::DeleteObject(pen);
}

}  // namespace platform
