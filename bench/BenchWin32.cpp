// tovrel_bench's Windows side: the bare window is a plain Win32 window with a
// memory bitmap, the floor uses GDI regions, BitBlt, ExtTextOutW for the label and
// SetWindowRgn, the timer is SetTimer's WM_TIMER in a GetMessage loop. Under Wine
// every one of these calls that asks wineserver or the X server something waits
// for another process.
#include "platform/win32/Native.h"

#include <cmath>
#include <utility>
#include <vector>

#include "bench/BenchPlatform.h"
#include "platform/App.h"
#include "platform/Picture.h"
#include "platform/win32/PictureNative.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"

namespace bench {

// Draws the floor of a redraw with plain GDI calls on a bare popup window and supplies the timer,
// event loops and CPU clock that the bench measures with. Drawing goes to a memory surface held in
// Native; WM_PAINT copies that surface to the window. The window procedure finds Native through
// the window's user data, so Native must outlive the window. DrawFloor builds the surface and the
// outline, hands the outline to the window, then dispatches events so that the repaint falls
// inside the timed part. UseLabel must come before a DrawFloor whose caption is to appear.
struct BareWindow::Native {
  HWND window = nullptr;
  HDC surface = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  HFONT labelFont = nullptr;
  HGDIOBJ previousFont = nullptr;
  RECT labelBox{};
  std::function<void()> onTimer;
};

namespace {

constexpr UINT_PTR kTimerId = 1;

LRESULT CALLBACK BareWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // CreateWindowExW's last argument arrives here; storing it lets later messages find Native.
  // Messages sent before this one see a null pointer and take the default handling.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<BareWindow::Native*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && message == WM_PAINT) {
    // BeginPaint also validates the update region; without it Windows would keep sending WM_PAINT.
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    ::BitBlt(dc, 0, 0, kStripWidth, kStripHeight, self->surface, 0, 0, SRCCOPY);
    ::EndPaint(window, &paint);
    return 0;
  }
  if (self != nullptr && message == WM_TIMER && self->onTimer) {
    self->onTimer();
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

ATOM RegisterBareWindowClass() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &BareWindowProcedure;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = L"TovrelBenchBareWindow";
  return ::RegisterClassW(&windowClass);
}

// Borrows the pictures' device contexts and sizes; it releases none of them. The index is the
// shape number used in Placed.
struct Pictures {
  std::array<HDC, 9> dc{};
  std::array<SIZE, 9> size{};
  Pictures() {
    for (int i = 0; i < 9; ++i) {
      const platform::Picture& picture = frm_RGN_Picture::Instance().pPicture(i);
      dc[i] = picture.GetNative()->bitmap.dc();
      size[i] = SIZE{picture.WidthPixels(), picture.HeightPixels()};
    }
  }
};

// The caller owns the region returned.
HRGN ShapeRegion(const Placed& placed) {
  static const XFORM identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  const auto& entry = mod_RGN_Data::ShapeTable[placed.shape];
  // The table entry is passed as an RGNDATA: a header followed directly by its rectangles. The
  // length covers both, so a 32-byte header with 48 bytes of rectangles gives 80.
  HRGN region = ::ExtCreateRegion(&identity, entry.rdh.dwSize + entry.rdh.nRgnSize,
                                  reinterpret_cast<const RGNDATA*>(&entry));
  ::OffsetRgn(region, placed.x, placed.y);
  return region;
}

}  // namespace

// Indexed by FloorStep, so the order must follow that enum.
const char* const kFloorStepNames[kFloorStepCount] = {
    "region creation", "clip + BitBlt", "union", "label (ExtTextOutW)", "SetWindowRgn",
    "repaint (events)"};

BareWindow::BareWindow(int top) : native_(std::make_unique<Native>()) {
  // Registered once for the process, since registering the same class name again fails; later
  // windows reuse the atom.
  static const ATOM windowClass = RegisterBareWindowClass();
  Native& native = *native_;
  native.window = ::CreateWindowExW(
      WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
      reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(windowClass)), L"tovrel_bench", WS_POPUP,
      0, top, kStripWidth, kStripHeight, nullptr, nullptr, ::GetModuleHandleW(nullptr), &native);
  HDC screen = ::GetDC(native.window);
  native.surface = ::CreateCompatibleDC(screen);
  // Made from the window's context, not the memory one: a new memory context holds a monochrome
  // bitmap, and a bitmap compatible with it would have no colours.
  native.bitmap = ::CreateCompatibleBitmap(screen, kStripWidth, kStripHeight);
  ::ReleaseDC(native.window, screen);
  native.previousBitmap = ::SelectObject(native.surface, native.bitmap);
  ::ShowWindow(native.window, SW_SHOWNOACTIVATE);
  ::UpdateWindow(native.window);
}

BareWindow::~BareWindow() {
  // The window goes first, while Native still exists for the messages that its destruction sends.
  // GDI objects must be deselected before they are deleted, so the old font and bitmap go back in
  // before the context is deleted.
  Native& native = *native_;
  ::DestroyWindow(native.window);
  if (native.labelFont != nullptr) {
    ::SelectObject(native.surface, native.previousFont);
    ::DeleteObject(native.labelFont);
  }
  ::SelectObject(native.surface, native.previousBitmap);
  ::DeleteObject(native.bitmap);
  ::DeleteDC(native.surface);
}

bool BareWindow::HasFocus() const { return ::GetForegroundWindow() == native_->window; }

// The font stays selected in the surface, with the text colour and the transparent
// background, so that a label's drawing is the one ExtTextOutW.
void BareWindow::UseLabel(const platform::LabelDesign& design, const platform::LabelBox& box) {
  Native& native = *native_;
  // Only the first call counts; later ones keep the first font, colour and box.
  if (native.labelFont != nullptr) return;
  HDC screen = ::GetDC(nullptr);
  const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // A negative height asks for the character height without internal leading. At 96 pixels per
  // inch, 12 points give 12 * 96 / 72 = 16, passed as -16.
  const int height = -static_cast<int>(std::lround(design.font.points * pixelsPerInch / 72.0));
  native.labelFont = ::CreateFontW(height, 0, 0, 0, design.font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                                   FALSE, FALSE, static_cast<BYTE>(design.font.charset),
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   DEFAULT_PITCH | FF_DONTCARE, design.font.name.c_str());
  native.previousFont = ::SelectObject(native.surface, native.labelFont);
  ::SetTextColor(native.surface, design.foreColor);
  ::SetBkMode(native.surface, TRANSPARENT);
  native.labelBox = RECT{box.left, box.top, box.right, box.bottom};
}

void BareWindow::StartTimer(int intervalMs, std::function<void()> onTimer) {
  // The callback is in place before the first tick can arrive. Starting again with the same timer
  // ID replaces the running timer instead of adding a second.
  native_->onTimer = std::move(onTimer);
  ::SetTimer(native_->window, kTimerId, static_cast<UINT>(intervalMs), nullptr);
}

int BareWindow::OutlinePixels() const {
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  int pixels = 0;
  // ERROR means that the window has no region, which leaves the count at 0.
  if (::GetWindowRgn(native_->window, region) != ERROR) {
    // The first call, without a buffer, only asks for the size in bytes; the second fills the
    // buffer.
    const DWORD bytes = ::GetRegionData(region, 0, nullptr);
    std::vector<unsigned char> data(bytes);
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    if (bytes != 0 && ::GetRegionData(region, bytes, header) == bytes) {
      const auto* rects = reinterpret_cast<const RECT*>(header->Buffer);
      for (DWORD i = 0; i < header->rdh.nCount; ++i) {
        // A region's rectangles do not overlap, so their areas add up. Right and bottom are
        // exclusive: (0, 0, 16, 16) counts 256 pixels.
        pixels += (rects[i].right - rects[i].left) * (rects[i].bottom - rects[i].top);
      }
    }
  }
  ::DeleteObject(region);
  return pixels;
}

void BareWindow::StopTimer() { ::KillTimer(native_->window, kTimerId); }

void DrawFloor(BareWindow& canvas, const std::vector<Placed>& shapes, FloorLaps& laps,
               const std::wstring* caption) {
  static const Pictures pictures;
  FloorLapTimer lap(laps);
  HDC surface = canvas.native().surface;
  // Stays null when there are no shapes; SetWindowRgn then removes the window's shape.
  HRGN outline = nullptr;
  for (const Placed& placed : shapes) {
    HRGN region = ShapeRegion(placed);
    lap(kFloorRegions);
    ::SelectClipRgn(surface, region);
    ::BitBlt(surface, placed.x, placed.y, pictures.size[placed.shape].cx,
             pictures.size[placed.shape].cy, pictures.dc[placed.shape], 0, 0, SRCCOPY);
    lap(kFloorClipAndCopy);
    // SelectClipRgn works on a copy, so the region is free for reuse here. The first one becomes
    // the outline itself; later ones are merged into it and deleted.
    if (outline == nullptr) {
      outline = region;
    } else {
      ::CombineRgn(outline, outline, region, RGN_OR);
      ::DeleteObject(region);
    }
    lap(kFloorUnion);
  }
  ::SelectClipRgn(surface, nullptr);
  lap(kFloorClipAndCopy);
  // The clip has to be cleared by now, or the text would show only inside the last shape.
  if (caption != nullptr && canvas.native().labelFont != nullptr) {
    const RECT& box = canvas.native().labelBox;
    ::ExtTextOutW(surface, box.left, box.top, ETO_CLIPPED, &box, caption->c_str(),
                  static_cast<UINT>(caption->size()), nullptr);
  }
  lap(kFloorLabel);
  // The window owns the outline once it is its shape. A new shape repaints only
  // what it uncovers (nothing when it shrinks or stays), so the new frame is asked
  // for as the game asks for its own, to be shown every time.
  if (!::SetWindowRgn(canvas.native().window, outline, TRUE)) ::DeleteObject(outline);
  ::InvalidateRect(canvas.native().window, nullptr, FALSE);
  lap(kFloorSetShape);
  platform::App::DoEvents();
  lap(kFloorRepaint);
}

void RunEvents(Clock::duration length, int wakeMs, const std::function<bool()>& keepGoing) {
  // The timeout bounds each wait, so the end and keepGoing are checked even when no message comes.
  // The run can pass its end by up to about wakeMs, plus the time spent in events.
  const Clock::time_point end = Clock::now() + length;
  while (Clock::now() < end) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wakeMs), QS_ALLINPUT);
    platform::App::DoEvents();  // the game's timers run in the program's own loops
    if (keepGoing && !keepGoing()) return;
  }
}

// A thread timer ends the loop: its WM_TIMER is dispatched to the procedure given.
bool RunPlainLoop(Clock::duration length) {
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();
  // Without a window the system picks the timer's ID, and the returned one is needed to kill it.
  const UINT_PTR end = ::SetTimer(nullptr, 0, static_cast<UINT>(milliseconds),
                                  [](HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(0); });
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; testing for more than 0 ends the loop on
  // both.
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) ::DispatchMessageW(&message);
  ::KillTimer(nullptr, end);
  return true;
}

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    // FILETIME counts units of 100 ns in two 32-bit halves, so the high half weighs 2^32 and 1e7
    // units make a second.
    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// The arguments are left untouched, and there is no failing case here.
bool PrepareSystem(int*, char***) {
  ::SetConsoleOutputCP(CP_UTF8);
  return true;
}

}  // namespace bench
