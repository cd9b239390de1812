// Dots per inch on Windows: the functions of Windows 8.1 and 10 are looked up when
// first needed, so that the program still starts on Windows 7, where every window
// has the system's density.
#include "platform/win32/Dpi.h"

#include "platform/Scale.h"
#include "platform/win32/Scoped.h"

namespace platform::win32 {
namespace {

template <typename Function>
Function Lookup(const wchar_t* module, const char* name) {
  HMODULE loaded = ::GetModuleHandleW(module);
  if (loaded == nullptr) loaded = ::LoadLibraryW(module);
  if (loaded == nullptr) return nullptr;
  // Through a plain function pointer: the compiler warns of a direct cast between
  // function types that differ.
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(::GetProcAddress(loaded, name)));
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

int g_screenScale = 0;  // 0 until first asked for

}  // namespace

int SystemDpi() {
  static const int dpi = [] {
    ScopedGetDC screen(nullptr);
    const int found = ::GetDeviceCaps(screen.get(), LOGPIXELSY);
    return found > 0 ? found : scale::kBaseDotsPerInch;
  }();
  return dpi;
}

int DpiAt(POINT point) {
  static const auto getDpiForMonitor =
      Lookup<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  if (getDpiForMonitor == nullptr) return SystemDpi();
  UINT x = 0, y = 0;
  HMONITOR monitor = ::MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY);
  if (FAILED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) || y == 0) return SystemDpi();
  return static_cast<int>(y);
}

int DpiOf(HWND window) {
  static const auto getDpiForWindow = Lookup<GetDpiForWindowFn>(L"user32.dll", "GetDpiForWindow");
  const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
  return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
  static const auto adjustForDpi =
      Lookup<AdjustWindowRectExForDpiFn>(L"user32.dll", "AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr && adjustForDpi(&rect, style, FALSE, exStyle, dpi)) return;
  ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

int WorkAreaWidthAt(POINT point) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(::MonitorFromPoint(point, MONITOR_DEFAULTTOPRIMARY), &info)) {
    return ::GetSystemMetrics(SM_CXSCREEN);
  }
  return info.rcWork.right - info.rcWork.left;
}

int ScreenScale() {
  if (g_screenScale == 0) {
    const POINT primary{0, 0};
    g_screenScale = scale::StripScale(scale::WholeScale(DpiAt(primary)), WorkAreaWidthAt(primary));
  }
  return g_screenScale;
}

void SetScreenScale(int scale) { g_screenScale = scale > 0 ? scale : 1; }

}  // namespace platform::win32
