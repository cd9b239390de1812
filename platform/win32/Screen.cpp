// The screen on Windows as the forms toolkit reports it: 15 twips per layout pixel,
// whatever the density, and the primary screen's width in the layout pixels of the
// strip's scale.
#include "platform/Screen.h"

#include "platform/win32/Dpi.h"

namespace platform::Screen {
namespace {
constexpr double kTwipsPerPixel = 15.0;
}  // namespace

double TwipsPerPixelX() { return kTwipsPerPixel; }
double TwipsPerPixelY() { return kTwipsPerPixel; }

double Width() {
  return ::GetSystemMetrics(SM_CXSCREEN) / win32::ScreenScale() * TwipsPerPixelX();
}

}  // namespace platform::Screen
