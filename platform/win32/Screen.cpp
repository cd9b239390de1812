#include "platform/Screen.h"

#include "platform/win32/Scoped.h"

namespace platform::Screen {
namespace {
constexpr double kTwipsPerInch = 1440.0;

double TwipsPerPixel(int axis) {
  win32::ScopedGetDC screen(nullptr);
  const int dotsPerInch = ::GetDeviceCaps(screen.get(), axis);
  return dotsPerInch > 0 ? kTwipsPerInch / dotsPerInch : 15.0;
}
}  // namespace

double TwipsPerPixelX() {
  static const double factor = TwipsPerPixel(LOGPIXELSX);
  return factor;
}

double TwipsPerPixelY() {
  static const double factor = TwipsPerPixel(LOGPIXELSY);
  return factor;
}

double Width() { return ::GetSystemMetrics(SM_CXSCREEN) * TwipsPerPixelX(); }

}  // namespace platform::Screen
