#include "platform/User.h"

#include <vector>

#include "platform/Script.h"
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
Form::Native* FormOf(HWND window) {
  auto* form = reinterpret_cast<Form*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  return form != nullptr ? form->GetNative() : nullptr;
}

}  // namespace

// Giving a window its shape costs a trip to the window server and a repaint, so a
// shape equal to the one the window has already is not given again: the window's
// shape stays, and the region, which the window would own, is released here.
bool SetWindowRgn(WindowHandle window, RegionHandle region, bool redraw) {
  HWND hwnd = win32::ToHwnd(window);
  HRGN hrgn = win32::ToHrgn(region);
  Form::Native* form = FormOf(hwnd);
  std::vector<char> shape = hrgn != nullptr ? RegionData(hrgn) : std::vector<char>{};
  if (form != nullptr && hrgn != nullptr && !shape.empty() && shape.size() == form->shapeData.size() &&
      win32::SameBytes(shape.data(), form->shapeData.data(), shape.size())) {
    ::DeleteObject(hrgn);
    return true;
  }
  if (::SetWindowRgn(hwnd, hrgn, redraw ? TRUE : FALSE) == 0) return false;
  if (form != nullptr) form->shapeData = std::move(shape);
  return true;
}

int GetSystemMetrics(SystemMetric metric) { return ::GetSystemMetrics(static_cast<int>(metric)); }

PixelRect WorkArea() {
  RECT area{};
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
    return {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  }
  return {area.left, area.top, area.right, area.bottom};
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
