#pragma once
// Dots per inch on Windows, for a program that declares itself aware of each
// monitor's own density: the system's, a monitor's and a window's, looked up where
// the running Windows offers them (8.1 and 10 and later) and the system's otherwise.
#include "platform/win32/Native.h"

namespace platform::win32 {

// The system's dots per inch: those that GetSystemMetrics and the stock fonts follow.
int SystemDpi();

// The dots per inch of the monitor that holds a point of the screen, or a window.
int DpiAt(POINT point);
int DpiOf(HWND window);

// AdjustWindowRectEx for a window shown at dpi.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

// The width of the work area of the monitor that holds a point, in screen pixels.
int WorkAreaWidthAt(POINT point);

// The whole-number scale of the screen that the strip is docked on, the primary
// one: screen metrics and the screen's size are given in its layout pixels. Starts
// from the primary monitor's density, capped so that the strip fits its work area's
// width (scale::StripScale), and follows a borderless form that is told of a new
// one.
int ScreenScale();
void SetScreenScale(int scale);

}  // namespace platform::win32
