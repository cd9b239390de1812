/*
 * Forwards each call to the Windows function of its name, turning the platform's integer handles
 * into native ones on the way in and back on the way out. Windows' BOOL results become bool, while
 * region complexities pass through as numbers. Key state and foreground window come from the
 * current script when it supplies them, otherwise from Windows. Nothing is cached between calls.
 */
#include "platform/Win32.h"

#include "platform/Script.h"
#include "platform/WindowsHeaders.h"

namespace platform::win {

RegionHandle ExtCreateRegion(const void* regionData, std::uint32_t byteCount) {
  const XFORM identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  return ToHandle(::ExtCreateRegion(&identity, byteCount,
                                    static_cast<const RGNDATA*>(regionData)));
}

int OffsetRgn(RegionHandle region, int dx, int dy) {
  return ::OffsetRgn(ToHrgn(region), dx, dy);
}

int CombineRgn(RegionHandle destination, RegionHandle source1, RegionHandle source2,
               CombineMode mode) {
  // An empty result is still a success: subtracting a region from itself gives NULLREGION, 1, and
  // only 0 means failure.
  return ::CombineRgn(ToHrgn(destination), ToHrgn(source1), ToHrgn(source2),
                      static_cast<int>(mode));
}

bool DeleteObject(ObjectHandle object) { return ::DeleteObject(ToObject(object)) != 0; }

bool SetWindowRgn(WindowHandle window, RegionHandle region, bool redraw) {
  return ::SetWindowRgn(ToHwnd(window), ToHrgn(region), redraw ? TRUE : FALSE) != 0;
}

int SelectClipRgn(DeviceContext dc, RegionHandle region) {
  return ::SelectClipRgn(ToHdc(dc), ToHrgn(region));
}

BrushHandle CreateBrushIndirect(const LogBrush& brush) {
  const LOGBRUSH native{static_cast<UINT>(brush.style), brush.color,
                        static_cast<ULONG_PTR>(brush.hatch)};
  return ToHandle(::CreateBrushIndirect(&native));
}

ObjectHandle SelectObject(DeviceContext dc, ObjectHandle object) {
  return ToHandle(::SelectObject(ToHdc(dc), ToObject(object)));
}

bool FillRgn(DeviceContext dc, RegionHandle region, BrushHandle brush) {
  return ::FillRgn(ToHdc(dc), ToHrgn(region), reinterpret_cast<HBRUSH>(brush)) != 0;
}

int GetSystemMetrics(SystemMetric metric) {
  return ::GetSystemMetrics(static_cast<int>(metric));
}

int WorkAreaBottom() {
  RECT area{};
  // If the query fails, the full screen height stands in, as though there were no taskbar.
  if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
    return ::GetSystemMetrics(SM_CYSCREEN);
  }
  return area.bottom;
}

std::int16_t GetAsyncKeyState(int virtualKey) {
  if (const auto& scripted = script::Current().keyState) return scripted(virtualKey);
  // Bit 15 is the sign bit, so a key that is down gives a negative number.
  return static_cast<std::int16_t>(::GetAsyncKeyState(virtualKey));
}

WindowHandle GetForegroundWindow() {
  if (const auto& scripted = script::Current().foreground) return scripted();
  return ToHandle(::GetForegroundWindow());
}

bool SetWindowPosTopmost(WindowHandle window) {
  // The two flags make Windows ignore the four zeros.
  return ::SetWindowPos(ToHwnd(window), HWND_TOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE) != 0;
}

void ReadProfileValue(const std::wstring& section, const std::wstring& key,
                      std::wstring& buffer, std::uint32_t bufferSize,
                      const std::wstring& path) {
  // The buffer only grows: 10 characters become 256 for a bufferSize of 256, but 300 stay 300. Its
  // length therefore says nothing about the value, which ends at the NUL and holds at most
  // bufferSize - 1 characters.
  if (buffer.size() < bufferSize) buffer.resize(bufferSize, L' ');
  ::GetPrivateProfileStringW(section.c_str(), key.c_str(), nullptr, buffer.data(),
                             bufferSize, path.c_str());
}

bool WriteProfileValue(const std::wstring& section, const std::wstring& key,
                       const std::wstring& value, const std::wstring& path) {
  // An empty value is passed as a pointer to empty text, not as null, which would delete the
  // entry.
  return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(),
                                      path.c_str()) != 0;
}

}  // namespace platform::win
