#pragma once
// What a loaded form holds on Windows: its window, the persistent AutoRedraw
// surface, the copy that a paint composes in, and the state of mouse routing.
#include <vector>

#include "platform/Form.h"
#include "platform/win32/Scoped.h"

namespace platform {

class Control;

struct Form::Native {
  HWND window = nullptr;
  win32::MemoryBitmap surface;  // while AutoRedraw is on
  // The frame a paint shows: the surface (or the background) with the windowless
  // controls over it. A new frame is composed in `next` and replaces `shown` only
  // where it differs, so a redraw that changes nothing repaints nothing.
  win32::MemoryBitmap next;
  win32::MemoryBitmap shown;
  // True from the first Invalidate until the frame has been composed: one check
  // covers every change made meanwhile.
  bool checkPending = false;
  // The rectangles of the shape last given to the window, to skip giving it again.
  std::vector<char> shapeData;
};

// The window procedure's side of a form.
struct FormEvents {
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void Paint(Form& form);
  static void MouseDown(Form& form, int button, LPARAM position);
  static void LeftUp(Form& form, LPARAM position);
  static void ResizeSurface(Form& form);
  static void ComposeAndCompare(Form& form);
};

// Posted by Invalidate: compose the frame and repaint if it changed.
constexpr UINT kComposeMessage = WM_APP + 1;

}  // namespace platform
