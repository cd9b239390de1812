#pragma once
// The few Windows functions that the game and the region library call directly,
// with the arguments they pass. Each forwards to the function of the same name; the
// names that <windows.h> defines as macros or constants are spelled as enums here so
// that this header never needs it.
#include <cstdint>
#include <string>

#include "platform/Handles.h"

namespace platform::win {

// A region from rectangle region data (an RGNDATA header directly followed by its
// rectangles) under the identity transform. byteCount covers header and rectangles.
// Returns the new region, owned by the caller, or 0 when the data is no valid region.
RegionHandle ExtCreateRegion(const void* regionData, std::uint32_t byteCount);

// Moves a region by whole pixels. Returns the region's complexity, 0 on failure.
int OffsetRgn(RegionHandle region, int dx, int dy);

enum class CombineMode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

// destination ← source1 combined with source2. Returns the complexity, 0 on failure.
int CombineRgn(RegionHandle destination, RegionHandle source1, RegionHandle source2,
               CombineMode mode);

// Releases a region, a brush or a bitmap.
bool DeleteObject(ObjectHandle object);

// Makes region the window's shape; only pixels inside it are drawn and receive
// input. On success the window owns the region; 0 gives back the full rectangle.
bool SetWindowRgn(WindowHandle window, RegionHandle region, bool redraw);

// Clips later drawing on dc to a copy of region; 0 lifts the clip.
int SelectClipRgn(DeviceContext dc, RegionHandle region);

enum class BrushStyle : std::uint32_t { Solid = 0, Null = 1, Hatched = 2 };

struct LogBrush {
  BrushStyle style = BrushStyle::Solid;
  Color color = 0;
  std::intptr_t hatch = 0;
};

// A brush, owned by the caller; 0 on failure.
BrushHandle CreateBrushIndirect(const LogBrush& brush);

// Selects object into dc and returns the object of its kind selected before.
ObjectHandle SelectObject(DeviceContext dc, ObjectHandle object);

bool FillRgn(DeviceContext dc, RegionHandle region, BrushHandle brush);

enum class SystemMetric { CyCaption = 4, CyFullScreen = 17 };

int GetSystemMetrics(SystemMetric metric);

// The bottom edge of the primary screen's work area (the screen less the taskbar),
// in pixels from the top of the screen.
int WorkAreaBottom();

// The state of a virtual key: bit 15 down now, bit 0 pressed since the previous
// query of that key. Scripted in tests (platform/Script.h).
std::int16_t GetAsyncKeyState(int virtualKey);

// The window that has the user's input. Scripted in tests (platform/Script.h).
WindowHandle GetForegroundWindow();

// Virtual-key codes of the keys the game polls.
namespace VirtualKey {
constexpr int Space = 32;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
}  // namespace VirtualKey

// Makes window topmost without moving or sizing it (HWND_TOPMOST, SWP_NOMOVE |
// SWP_NOSIZE).
bool SetWindowPosTopmost(WindowHandle window);

// Profile (ini) file access through the wide functions, so that a path with
// characters outside the ANSI code page works; the file itself stays ANSI text.
// Copies the value, NUL-terminated, into the first bufferSize characters of buffer
// (no default: a missing file, section or key gives empty text).
void ReadProfileValue(const std::wstring& section, const std::wstring& key,
                      std::wstring& buffer, std::uint32_t bufferSize,
                      const std::wstring& path);

// Creates or replaces the file, the section and the entry. True on success.
bool WriteProfileValue(const std::wstring& section, const std::wstring& key,
                       const std::wstring& value, const std::wstring& path);

}  // namespace platform::win
