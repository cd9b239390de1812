// tovrel_bench's Windows side: the bare window is a plain Win32 window with a
// memory bitmap, the floor uses GDI regions, BitBlt and SetWindowRgn, the timer is
// SetTimer's WM_TIMER. Under Wine every one of these calls that asks wineserver or
// the X server something waits for another process.
#include "platform/win32/Native.h"

#include <utility>

#include "bench/BenchPlatform.h"
#include "platform/App.h"
#include "platform/Picture.h"
#include "platform/win32/PictureNative.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"

namespace bench {

struct BareWindow::Native {
  HWND window = nullptr;
  HDC surface = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previousBitmap = nullptr;
  std::function<void()> onTimer;
};

namespace {

constexpr UINT_PTR kTimerId = 1;

LRESULT CALLBACK BareWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<BareWindow::Native*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && message == WM_PAINT) {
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

HRGN ShapeRegion(const Placed& placed) {
  static const XFORM identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  const auto& entry = mod_RGN_Data::ShapeTable[placed.shape];
  HRGN region = ::ExtCreateRegion(&identity, entry.rdh.dwSize + entry.rdh.nRgnSize,
                                  reinterpret_cast<const RGNDATA*>(&entry));
  ::OffsetRgn(region, placed.x, placed.y);
  return region;
}

// Wine finds a GDI object by the 16-bit index of its handle alone, so every index
// is probed; on Windows, which also checks the handle's upper bits, this counts 0.
int LiveGdiObjects(DWORD objectType) {
  int count = 0;
  for (ULONG_PTR index = 1; index < 0x10000; ++index) {
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(index)) == objectType) ++count;
  }
  return count;
}

}  // namespace

const char* const kFloorStepNames[kFloorStepCount] = {
    "region creation", "clip + BitBlt", "union", "SetWindowRgn", "repaint (events)"};

BareWindow::BareWindow(int top) : native_(std::make_unique<Native>()) {
  static const ATOM windowClass = RegisterBareWindowClass();
  Native& native = *native_;
  native.window = ::CreateWindowExW(
      WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
      reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(windowClass)), L"tovrel_bench", WS_POPUP,
      0, top, kStripWidth, kStripHeight, nullptr, nullptr, ::GetModuleHandleW(nullptr), &native);
  HDC screen = ::GetDC(native.window);
  native.surface = ::CreateCompatibleDC(screen);
  native.bitmap = ::CreateCompatibleBitmap(screen, kStripWidth, kStripHeight);
  ::ReleaseDC(native.window, screen);
  native.previousBitmap = ::SelectObject(native.surface, native.bitmap);
  ::ShowWindow(native.window, SW_SHOWNOACTIVATE);
  ::UpdateWindow(native.window);
}

BareWindow::~BareWindow() {
  Native& native = *native_;
  ::DestroyWindow(native.window);
  ::SelectObject(native.surface, native.previousBitmap);
  ::DeleteObject(native.bitmap);
  ::DeleteDC(native.surface);
}

bool BareWindow::HasFocus() const { return ::GetForegroundWindow() == native_->window; }

void BareWindow::StartTimer(int intervalMs, std::function<void()> onTimer) {
  native_->onTimer = std::move(onTimer);
  ::SetTimer(native_->window, kTimerId, static_cast<UINT>(intervalMs), nullptr);
}

void BareWindow::StopTimer() { ::KillTimer(native_->window, kTimerId); }

void DrawFloor(BareWindow& canvas, const std::vector<Placed>& shapes, FloorLaps& laps) {
  static const Pictures pictures;
  FloorLapTimer lap(laps);
  HDC surface = canvas.native().surface;
  HRGN outline = nullptr;
  for (const Placed& placed : shapes) {
    HRGN region = ShapeRegion(placed);
    lap(kFloorRegions);
    ::SelectClipRgn(surface, region);
    ::BitBlt(surface, placed.x, placed.y, pictures.size[placed.shape].cx,
             pictures.size[placed.shape].cy, pictures.dc[placed.shape], 0, 0, SRCCOPY);
    lap(kFloorClipAndCopy);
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
  // The window owns the outline once it is its shape.
  if (!::SetWindowRgn(canvas.native().window, outline, TRUE)) ::DeleteObject(outline);
  lap(kFloorSetShape);
  platform::App::DoEvents();
  lap(kFloorRepaint);
}

void RunEvents(Clock::duration length, int wakeMs, const std::function<bool()>& keepGoing) {
  const Clock::time_point end = Clock::now() + length;
  MSG message;
  // With nothing to ask between messages the loop is a plain program's: it sleeps in
  // GetMessage until the next message (the window's timer) comes, which costs less
  // than waiting and then peeking.
  if (!keepGoing) {
    while (Clock::now() < end && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::DispatchMessageW(&message);
    }
    return;
  }
  while (Clock::now() < end) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(wakeMs), QS_ALLINPUT);
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    if (keepGoing && !keepGoing()) return;
  }
}

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return (static_cast<double>(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

int LiveRegions() { return LiveGdiObjects(OBJ_REGION); }
int LiveBrushes() { return LiveGdiObjects(OBJ_BRUSH); }

bool PrepareSystem(int*, char***) {
  ::SetConsoleOutputCP(CP_UTF8);
  return true;
}

}  // namespace bench
