#include "platform/Label.h"

#include <cmath>
#include <utility>

#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/WindowsHeaders.h"

namespace platform {
namespace {
RECT BoxInPixels(const LabelDesign& design) {
  const int left = Screen::TwipsToPixelsX(design.left);
  const int top = Screen::TwipsToPixelsY(design.top);
  return RECT{left, top, left + Screen::TwipsToPixelsX(design.width),
              top + Screen::TwipsToPixelsY(design.height)};
}
}  // namespace

Label::Label(Form& owner, LabelDesign design, std::function<void()> onClick)
    : Control(owner), design_(std::move(design)), onClick_(std::move(onClick)) {}

void Label::SetCaption(std::wstring caption) {
  LoadOwner();
  if (caption == design_.caption) return;  // nothing to repaint
  design_.caption = std::move(caption);
  Owner().Invalidate();
}

void Label::SetLeft(double twips) {
  LoadOwner();
  design_.left = twips;
  Owner().Invalidate();
}

void Label::SetTop(double twips) {
  LoadOwner();
  design_.top = twips;
  Owner().Invalidate();
}

void Label::Create() {
  HDC screen = ::GetDC(nullptr);
  const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  const int height = -static_cast<int>(std::lround(design_.font.points * pixelsPerInch / 72.0));
  font_ = ToHandle(::CreateFontW(height, 0, 0, 0, design_.font.bold ? FW_BOLD : FW_NORMAL,
                                 FALSE, FALSE, FALSE, static_cast<BYTE>(design_.font.charset),
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_DONTCARE, design_.font.name.c_str()));
}

void Label::Destroy() {
  if (font_ != 0) ::DeleteObject(ToObject(font_));
  font_ = 0;
}

void Label::Paint(DeviceContext dc) {
  HDC target = ToHdc(dc);
  const RECT box = BoxInPixels(design_);
  if (!design_.transparent) {
    HBRUSH brush = ::CreateSolidBrush(design_.backColor);
    ::FillRect(target, &box, brush);
    ::DeleteObject(brush);
  }
  HGDIOBJ oldFont = ::SelectObject(target, ToObject(font_));
  const int oldMode = ::SetBkMode(target, TRANSPARENT);
  const COLORREF oldColor = ::SetTextColor(target, design_.foreColor);
  ::ExtTextOutW(target, box.left, box.top, ETO_CLIPPED, &box, design_.caption.c_str(),
                static_cast<UINT>(design_.caption.size()), nullptr);
  ::SetTextColor(target, oldColor);
  ::SetBkMode(target, oldMode);
  ::SelectObject(target, oldFont);
}

bool Label::TakesClickAt(int xPixel, int yPixel) const {
  if (!onClick_) return false;
  const RECT box = BoxInPixels(design_);
  return xPixel >= box.left && xPixel < box.right && yPixel >= box.top && yPixel < box.bottom;
}

void Label::Click() {
  if (onClick_) onClick_();
}

}  // namespace platform
