#pragma once
// What a loaded form holds on Windows: its window, the persistent AutoRedraw
// surface, the copy that a paint composes in, and the state of mouse routing.
#include <array>
#include <vector>

#include "platform/Form.h"
#include "platform/win32/Scoped.h"

namespace platform {

class Control;

// Where a surface was drawn: a few rectangles, or anywhere once they are more.
struct DrawnAreas {
  static constexpr int kMost = 48;
  std::array<RECT, kMost> rects{};
  int count = 0;
  bool anywhere = true;

  void Add(const RECT& area) {
    if (anywhere || area.left >= area.right || area.top >= area.bottom) return;
    if (count == kMost) {
      anywhere = true;
      return;
    }
    rects[count++] = area;
  }
  void Forget() {
    count = 0;
    anywhere = false;
  }
  void Anywhere() { anywhere = true; }
};

struct Form::Native {
  HWND window = nullptr;
  win32::MemoryBitmap surface;  // while AutoRedraw is on
  // The frame a paint shows: the surface (or the background) with the windowless
  // controls over it. A new frame is composed in `next` and replaces `shown` only
  // where it differs, so a redraw that changes nothing repaints nothing.
  win32::MemoryBitmap next;
  win32::MemoryBitmap shown;
  // The surface as the frame shown was composed from it. A tick draws the whole
  // surface again, mostly with the same pixels; while they are the same and no
  // control asked for a repaint, the frame shown is still right and is not composed.
  win32::MemoryBitmap composedSurface;
  // A tick clears the surface and draws a few pictures on it, far fewer pixels than
  // the surface holds. Outside `drawnSinceClear` the surface is still `clearColour`,
  // so a clear fills only those areas; outside `drawnSinceCompose` it is still as
  // `composedSurface` holds it, so the check for a changed frame compares only them.
  // The surface is drawn on only through Cls, PaintPicture and gdi::FillRgn, which
  // count what they draw; the frame check relies on the same calls.
  DrawnAreas drawnSinceClear;
  DrawnAreas drawnSinceCompose;
  COLORREF clearColour = 0;
  // True from the first change until the frame has been composed: one check covers
  // every change made meanwhile.
  bool checkPending = false;
  // A kComposeMessage waits in the window's queue.
  bool composePosted = false;
  // A control (or anything but the surface's own drawing) asked for a repaint since
  // the frame shown was composed.
  bool composeAnyway = true;
  // Between WM_ENTERMENULOOP and WM_EXITMENULOOP: a menu's loop reads the input.
  bool inMenuLoop = false;
  // The rectangles of the shape last given to the window, to skip giving it again.
  std::vector<char> shapeData;
};

// The window procedure's side of a form.
struct FormEvents {
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT Handle(Form& form, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void Paint(Form& form);
  static void MouseDown(Form& form, int button, LPARAM position);
  static void LeftUp(Form& form, LPARAM position);
  static void ResizeSurface(Form& form);
  // WM_DPICHANGED: the window is now on a screen of dpi dots per inch.
  static void DpiChanged(Form& form, int dpi, const RECT& suggested);
  static void ComposeAndCompare(Form& form);
  // The surface was drawn on: compose a new frame only if its pixels changed.
  static void SurfaceChanged(Form& form);
  static bool SurfaceAsComposed(const Form& form);
  // Something was drawn on the surface within area, or anywhere.
  static void SurfaceDrawn(Form::Native& native, const RECT& area);
  static void SurfaceDrawnAnywhere(Form::Native& native);
  // The form whose persistent surface dc draws on, if any.
  static Form::Native* SurfaceOwner(HDC dc);
  // True while a menu of one of the loaded forms is open.
  static bool MenuLoopRunning();
  // Composes now the frames of the loaded forms that wait for a check: before a
  // message loop that is not the program's main loop starts, and when events are
  // serviced.
  static void ComposePending();

  // True while the program's main loop (App::Run) dispatches a message or runs
  // the timers' events.
  static bool mainLoopDispatching;
  // How many calls of the window procedure are running, one inside the other.
  static int windowProcDepth;
};

namespace win32 {
// A region of rectangle data (as GetRegionData gives it) with every edge multiplied by
// scale, owned by the caller; none when it cannot be made.
HRGN ScaledRegion(const std::vector<char>& data, double scale);
}  // namespace win32

// Posted by Invalidate: compose the frame and repaint if it changed.
constexpr UINT kComposeMessage = WM_APP + 1;

}  // namespace platform
