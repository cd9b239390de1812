#pragma once
// The one way into <windows.h>, for the platform's own source files only.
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

#include "platform/Handles.h"

namespace platform {
inline HWND ToHwnd(WindowHandle h) { return reinterpret_cast<HWND>(h); }
inline HDC ToHdc(DeviceContext h) { return reinterpret_cast<HDC>(h); }
inline HRGN ToHrgn(RegionHandle h) { return reinterpret_cast<HRGN>(h); }
inline HGDIOBJ ToObject(ObjectHandle h) { return reinterpret_cast<HGDIOBJ>(h); }
template <typename T>
std::intptr_t ToHandle(T h) { return reinterpret_cast<std::intptr_t>(h); }
}  // namespace platform
