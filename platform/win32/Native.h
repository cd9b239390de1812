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

// Our handlers run inside window procedures and timer callbacks, called by Windows'
// own code (DispatchMessage, the loops of popup menus and message boxes, sent
// messages), which an exception must never unwind. A window procedure runs them
// through RunHandler: what they throw is kept and every native loop that is running
// is asked to end (an open popup menu, message box or modal form, and the main
// loop). The C++ function that started the native call (a loop, a dispatch, a menu,
// a box) calls RethrowKept once that call has returned, so the exception goes on
// from there as if Windows had not been in between. While an exception is kept no
// native loop of ours starts.
void KeepException(std::exception_ptr exception);
bool ExceptionKept();
void RethrowKept();  // does nothing when nothing is kept

// Runs the handler; false when it threw, its exception then kept.
template <typename Handler>
bool RunHandler(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (...) {
    KeepException(std::current_exception());
    return false;
  }
}

// Runs a function at the end of the scope, also when an exception leaves it: the
// loop flags and counters stay right whatever a handler throws.
template <typename Undo>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Undo undo) : undo_(std::move(undo)) {}
  ~AtScopeEnd() { undo_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Undo undo_;
};

}  // namespace platform::win32
