#include "platform/User.h"

#include <vector>

#include "platform/Script.h"
#include "platform/win32/Dpi.h"
#include "platform/win32/FormNative.h"
#include "platform/win32/Scoped.h"

namespace platform::user {
namespace {

// The rectangles of a region, as GetRegionData gives them.
std::vector<char> RegionData(HRGN region) {
  const DWORD size = ::GetRegionData(region, 0, nullptr);
  std::vector<char> data(size);
  if (size == 0 || ::GetRegionData(region, size, reinterpret_cast<RGNDATA*>(data.data())) == 0) {
    data.clear();
  }
  return data;
}

// The form whose window this is, while it is loaded.
Form* FormOf(HWND window) {
  auto* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  return form != nullptr && form->GetNative() != nullptr ? form : nullptr;
}

}  // namespace

// Giving a window its shape costs a trip to the window server and a repaint, so a
// shape equal to the one the window has already is not given again: the window's
// shape stays, and the region, which the window would own, is released here.
bool SetWindowRgn(WindowHandle window, RegionHandle region, bool redraw) {
  HWND hwnd = win32::ToHwnd(window);
  HRGN hrgn = win32::ToHrgn(region);
  Form* owner = FormOf(hwnd);
  Form::Native* form = owner != nullptr ? owner->GetNative() : nullptr;
  std::vector<char> shape = hrgn != nullptr ? RegionData(hrgn) : std::vector<char>{};
  if (form != nullptr && hrgn != nullptr && !shape.empty() && shape.size() == form->shapeData.size() &&
      win32::SameBytes(shape.data(), form->shapeData.data(), shape.size())) {
    ::DeleteObject(hrgn);
    return true;
  }
  // The shape is made in layout pixels; a form shown at a larger scale gets it
  // enlarged, and the window owns that copy instead.
  const double scale = owner != nullptr ? owner->Scale() : 1.0;
  if (hrgn != nullptr && scale != 1.0) {
    HRGN enlarged = win32::ScaledRegion(shape, scale);
    if (enlarged == nullptr) return false;
    if (::SetWindowRgn(hwnd, enlarged, redraw ? TRUE : FALSE) == 0) {
      ::DeleteObject(enlarged);
      return false;
    }
    ::DeleteObject(hrgn);
  } else if (::SetWindowRgn(hwnd, hrgn, redraw ? TRUE : FALSE) == 0) {
    return false;
  }
  if (form != nullptr) form->shapeData = std::move(shape);
  return true;
}

// Metrics come in the layout pixels of the strip's scale. Both are heights, which
// round up so that they cover their screen pixels; the work area's edges, places,
// round inwards, so that what is docked on them stays clear of the taskbar and the
// panels. The two heights together may then reach past the bottom edge, which
// caps them.
int GetSystemMetrics(SystemMetric metric) {
  const int scale = win32::ScreenScale();
  const int pixels = ::GetSystemMetrics(static_cast<int>(metric));
  return (pixels + scale - 1) / scale;
}

namespace {

// A place on the screen in layout pixels: rounded up for a left or top edge, down
// for a right or bottom one.
int ScreenLayoutPixels(int screenPixels, bool roundUp) {
  const int scale = win32::ScreenScale();
  return roundUp ? (screenPixels + scale - 1) / scale : screenPixels / scale;
}

}  // namespace

PixelRect WorkArea() {
  RECT area{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
    return {0, 0, ScreenLayoutPixels(::GetSystemMetrics(SM_CXSCREEN), false),
            ScreenLayoutPixels(::GetSystemMetrics(SM_CYSCREEN), false)};
  }
  return {ScreenLayoutPixels(area.left, true), ScreenLayoutPixels(area.top, true),
          ScreenLayoutPixels(area.right, false), ScreenLayoutPixels(area.bottom, false)};
}

std::int16_t GetAsyncKeyState(int virtualKey) {
  if (const auto& scripted = script::Current().keyState) return scripted(virtualKey);
  return static_cast<std::int16_t>(::GetAsyncKeyState(virtualKey));
}

WindowHandle GetForegroundWindow() {
  if (const auto& scripted = script::Current().foreground) return scripted();
  return win32::ToHandle<WindowHandle>(::GetForegroundWindow());
}

bool SetWindowPosTopmost(WindowHandle window) {
  return ::SetWindowPos(win32::ToHwnd(window), HWND_TOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE) != 0;
}

}  // namespace platform::user
