// The screen's width on Windows: the primary screen's, in the layout pixels of the
// strip's scale.
#include "platform/Screen.h"

#include "platform/win32/Dpi.h"

namespace platform::Screen {

double Width() {
  return ::GetSystemMetrics(SM_CXSCREEN) / win32::ScreenScale() * TwipsPerPixelX();
}

}  // namespace platform::Screen
