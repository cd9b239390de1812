#pragma once
// The window-manager calls of the game and the shaped-window library, as user32
// names them: a window's shape, screen metrics, key states, the foreground window.
#include <cstdint>

#include "platform/Handles.h"

namespace platform::user {

// Makes region the window's shape; only pixels inside it are drawn and receive
// input. On success the window owns the region (also when it equals the shape the
// window has, which then stays as it is); none gives back the full rectangle. On
// failure the caller still owns the region.
bool SetWindowRgn(WindowHandle window, RegionHandle region, bool redraw);

enum class SystemMetric { CyCaption = 4, CyFullScreen = 17 };

// A screen metric in layout pixels (at 96 dots per inch, 1/15 of the twips; see
// platform/Scale.h), rounded up.
int GetSystemMetrics(SystemMetric metric);

// A rectangle on the screen, in layout pixels from the screen's top-left corner;
// right and bottom lie just outside it.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The primary screen's work area: the screen less the taskbar, panels and docks
// along any of its edges, in layout pixels, rounded inwards.
PixelRect WorkArea();

// The state of a virtual key: bit 15 down now, bit 0 pressed since the previous
// query of that key. Scripted in tests (platform/Script.h).
std::int16_t GetAsyncKeyState(int virtualKey);

// The window that has the user's input (none when no window of any program has
// it). Scripted in tests (platform/Script.h).
WindowHandle GetForegroundWindow();

// Virtual-key codes of the keys the game polls.
namespace VirtualKey {
constexpr int Space = 32;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
}  // namespace VirtualKey

// Keeps window above every ordinary window without moving or sizing it. False when
// the system refuses.
bool SetWindowPosTopmost(WindowHandle window);

}  // namespace platform::user
