#pragma once
// The one way into <windows.h>, for the Windows platform's own source files only,
// the conversions between the platform's handles and the Windows ones, and the
// rule that keeps handlers' exceptions out of Windows' own code.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/Handles.h"

namespace platform::win32 {

// A Windows handle as the platform's handle: the pointer's bits as a signed 64-bit
// number, so a handle with bit 31 set stays sign-extended.
template <typename Handle, typename Native>
Handle ToHandle(Native native) {
  return HandleFrom<Handle>(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(native)));
}

template <typename Native, typename Handle>
Native FromHandle(Handle handle) {
  return reinterpret_cast<Native>(static_cast<std::intptr_t>(HandleValue(handle)));
}

inline HWND ToHwnd(WindowHandle h) { return FromHandle<HWND>(h); }
inline HDC ToHdc(DeviceContext h) { return FromHandle<HDC>(h); }
inline HRGN ToHrgn(RegionHandle h) { return FromHandle<HRGN>(h); }
inline HBRUSH ToHbrush(BrushHandle h) { return FromHandle<HBRUSH>(h); }
inline HICON ToHicon(IconHandle h) { return FromHandle<HICON>(h); }
inline HMENU ToHmenu(MenuHandle h) { return FromHandle<HMENU>(h); }

}  // namespace platform::win32
