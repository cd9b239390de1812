// A form's drawing on Windows: the persistent AutoRedraw surface, its device
// context, clearing and copying pictures, and painting the window from a composed
// frame that is shown only when it differs from the one on screen.
#include <algorithm>
#include <cmath>

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Picture.h"
#include "platform/Screen.h"
#include "platform/win32/FormNative.h"
#include "platform/win32/PictureNative.h"

namespace platform {
namespace {

SIZE ClientSize(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  return SIZE{std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom)};
}

// The persistent surface is drawn in layout pixels: the client area at the form's
// scale, rounded up so that it covers every screen pixel.
SIZE SurfaceSize(const Form& form, HWND window) {
  const SIZE client = ClientSize(window);
  const auto layout = [&](LONG pixels) {
    return std::max<LONG>(1, static_cast<LONG>(std::ceil(pixels / form.Scale())));
  };
  return SIZE{layout(client.cx), layout(client.cy)};
}

// Shows the layout-pixel surface on a frame at the form's scale. A whole-number
// scale makes each surface pixel a block of scale × scale frame pixels, exactly; any
// other scale takes the nearest surface pixel for each frame pixel.
void ShowSurfaceOn(win32::MemoryBitmap& frame, const win32::MemoryBitmap& surface,
                   double scale) {
  const int whole = static_cast<int>(scale);
  if (whole == scale && frame.CopyEnlarged(surface, whole)) return;
  const int oldMode = ::SetStretchBltMode(frame.dc(), COLORONCOLOR);
  ::StretchBlt(frame.dc(), 0, 0, static_cast<int>(std::lround(surface.Width() * scale)),
               static_cast<int>(std::lround(surface.Height() * scale)), surface.dc(), 0, 0,
               surface.Width(), surface.Height(), SRCCOPY);
  ::SetStretchBltMode(frame.dc(), oldMode);
}

// True when the surface shown at scale reaches every pixel of the frame, so that no
// background colour shows beside it.
bool SurfaceCovers(const win32::MemoryBitmap& surface, double scale, SIZE frame) {
  return surface.Width() * scale >= frame.cx && surface.Height() * scale >= frame.cy;
}

bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

RECT Intersection(const RECT& a, const RECT& b) {
  const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  return IsEmpty(r) ? RECT{} : r;
}

RECT Bounds(const win32::MemoryBitmap& bitmap) {
  return RECT{0, 0, bitmap.Width(), bitmap.Height()};
}

// True when nothing but the bitmap's own edges clips what dc draws.
bool DrawsUnclipped(HDC dc, const RECT& bounds) {
  RECT box{};
  if (::GetClipBox(dc, &box) != SIMPLEREGION) return false;
  return box.left <= bounds.left && box.top <= bounds.top && box.right >= bounds.right &&
         box.bottom >= bounds.bottom;
}

// A plain colour (not a palette's entry) as a 32-bit DIB section stores it.
bool StoredPixel(COLORREF colour, std::uint32_t& pixel) {
  if ((colour >> 24) != 0) return false;
  pixel = (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
          (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
  return true;
}

// Fills area of the surface with colour: straight into its pixels where nothing
// clips the drawing and the colour is a plain one, else through the system.
void FillSurface(Form::Native& native, const RECT& area, COLORREF colour, bool unclipped) {
  std::uint32_t pixel = 0;
  if (unclipped && StoredPixel(colour, pixel)) {
    native.surface.FillPixels(area, pixel);
  } else {
    win32::FillWithColor(native.surface.dc(), area, colour);
  }
  native.drawnSinceCompose.Add(area);
}

// Clears the persistent surface to colour, filling only what was drawn since it was
// last cleared to that colour. A clear through a clip region leaves what lies
// outside the clip as it was, so what was drawn there stays counted.
void ClearSurface(Form::Native& native, COLORREF colour) {
  const RECT all = Bounds(native.surface);
  const bool unclipped = DrawsUnclipped(native.surface.dc(), all);
  DrawnAreas& drawn = native.drawnSinceClear;
  if (drawn.anywhere || native.clearColour != colour) {
    FillSurface(native, all, colour, unclipped);
    drawn.Anywhere();
  } else {
    for (int i = 0; i < drawn.count; ++i) FillSurface(native, drawn.rects[i], colour, unclipped);
  }
  if (unclipped) {
    drawn.Forget();
    native.clearColour = colour;
  }
}

}  // namespace

void Form::SetAutoRedraw(bool on) {
  Load();
  if (on == autoRedraw_) return;
  autoRedraw_ = on;
  if (on) {
    FormEvents::ResizeSurface(*this);
  } else {
    native_->surface.Release();
    FormEvents::SurfaceDrawnAnywhere(*native_);
  }
  Invalidate();
}

// The surface follows the client size; what was drawn on it stays where it fits.
void FormEvents::ResizeSurface(Form& form) {
  if (!form.autoRedraw_ || form.native_ == nullptr) return;
  Form::Native& native = *form.native_;
  const SIZE size = SurfaceSize(form, native.window);
  if (native.surface && native.surface.Width() == size.cx && native.surface.Height() == size.cy) {
    return;
  }
  win32::MemoryBitmap resized = win32::MemoryBitmap::Dib32(size.cx, size.cy);
  win32::FillWithColor(resized.dc(), size.cx, size.cy, form.design_.backColor);
  if (native.surface) {
    ::BitBlt(resized.dc(), 0, 0, std::min<int>(size.cx, native.surface.Width()),
             std::min<int>(size.cy, native.surface.Height()), native.surface.dc(), 0, 0, SRCCOPY);
  }
  native.surface = std::move(resized);
  FormEvents::SurfaceDrawnAnywhere(native);
}

void FormEvents::SurfaceDrawn(Form::Native& native, const RECT& area) {
  const RECT drawn = Intersection(area, Bounds(native.surface));
  native.drawnSinceClear.Add(drawn);
  native.drawnSinceCompose.Add(drawn);
}

// Nothing is known of the surface's pixels: a clear fills all of it, and the check
// for a changed frame compares all of it.
void FormEvents::SurfaceDrawnAnywhere(Form::Native& native) {
  native.drawnSinceClear.Anywhere();
  native.drawnSinceCompose.Anywhere();
}

Form::Native* FormEvents::SurfaceOwner(HDC dc) {
  for (Form* form : LoadedForms()) {
    Form::Native* native = form->native_.get();
    if (native != nullptr && native->surface && native->surface.dc() == dc) return native;
  }
  return nullptr;
}

DeviceContext Form::hdc() {
  Load();
  if (autoRedraw_) return win32::ToHandle<DeviceContext>(native_->surface.dc());
  return win32::ToHandle<DeviceContext>(::GetDC(native_->window));  // the class DC: the window's
}

void Form::Cls() {
  HDC dc = win32::ToHdc(hdc());
  if (autoRedraw_ && native_->surface) {
    ClearSurface(*native_, design_.backColor);
  } else {
    const SIZE size = ClientSize(native_->window);
    win32::FillWithColor(dc, size.cx, size.cy, design_.backColor);
  }
  FormEvents::SurfaceChanged(*this);
}

void Form::PaintPicture(const Picture& picture, double x, double y) {
  HDC dc = win32::ToHdc(hdc());
  const Picture::Native* source = picture.GetNative();
  if (source == nullptr) return;
  const int left = Screen::TwipsToPixelsX(x);
  const int top = Screen::TwipsToPixelsY(y);
  const int width = source->bitmap.Width();
  const int height = source->bitmap.Height();
  ::BitBlt(dc, left, top, width, height, source->bitmap.dc(), 0, 0, SRCCOPY);
  if (autoRedraw_) FormEvents::SurfaceDrawn(*native_, RECT{left, top, left + width, top + height});
  FormEvents::SurfaceChanged(*this);
}

// The frame is composed once for every change made before the posted check runs:
// in a tick, when the region canvas services events at the end of its drawing.
void Form::Invalidate() {
  if (native_ == nullptr) return;
  native_->composeAnyway = true;
  FormEvents::SurfaceChanged(*this);
}

bool FormEvents::mainLoopDispatching = false;
int FormEvents::windowProcDepth = 0;

// A change made by a handler that the main loop dispatched, outside any loop nested
// in it, is composed when that handler returns, without a message: posting one and
// taking it out again costs two trips to the window server at every tick. Anywhere
// else (inside a message box, a menu, a modal form, or with no loop of this program
// around) the check is posted, as a message that whichever loop runs will dispatch.
void FormEvents::SurfaceChanged(Form& form) {
  Form::Native* native = form.native_.get();
  if (native == nullptr) return;
  native->checkPending = true;
  const bool composedOnReturn = mainLoopDispatching && windowProcDepth == 1 &&
                                !ModalFormOpen() && !MenuLoopRunning();
  if (composedOnReturn || native->composePosted) return;
  native->composePosted = true;
  ::PostMessageW(native->window, kComposeMessage, 0, 0);
}

void FormEvents::ComposePending() {
  for (Form* form : LoadedForms()) {
    if (form->native_ != nullptr && form->native_->checkPending) ComposeAndCompare(*form);
  }
}

// Outside what was drawn since the frame was composed the two are the same still.
bool FormEvents::SurfaceAsComposed(const Form& form) {
  const Form::Native& native = *form.native_;
  if (!form.autoRedraw_ || !native.surface) return false;
  const DrawnAreas& drawn = native.drawnSinceCompose;
  if (drawn.anywhere) return native.composedSurface.SamePixels(native.surface);
  for (int i = 0; i < drawn.count; ++i) {
    if (!native.composedSurface.SamePixelsWithin(native.surface, drawn.rects[i])) return false;
  }
  return native.composedSurface.Width() == native.surface.Width() &&
         native.composedSurface.Height() == native.surface.Height();
}

// Composes the surface (or the background colour) and the windowless controls
// over it, and asks for a repaint only when that frame differs from the one shown.
void FormEvents::ComposeAndCompare(Form& form) {
  Form::Native& native = *form.native_;
  native.checkPending = false;
  if (!native.composeAnyway && native.shown && SurfaceAsComposed(form)) return;
  native.composeAnyway = false;
  if (form.autoRedraw_ && native.surface) {
    native.composedSurface.CopyPixelsFrom(native.surface);
    native.drawnSinceCompose.Forget();
  } else {
    native.composedSurface.Release();
  }
  const SIZE size = ClientSize(native.window);
  if (native.next.Width() != size.cx || native.next.Height() != size.cy) {
    native.next = win32::MemoryBitmap::Dib32(size.cx, size.cy);
  }
  HDC dc = native.next.dc();
  const bool surfaceShown = form.autoRedraw_ && native.surface;
  if (!surfaceShown || !SurfaceCovers(native.surface, form.scale_, size)) {
    win32::FillWithColor(dc, size.cx, size.cy, form.design_.backColor);
  }
  if (surfaceShown) ShowSurfaceOn(native.next, native.surface, form.scale_);
  const DeviceContext target = win32::ToHandle<DeviceContext>(dc);
  for (Control* control : form.controls_) control->Paint(target);
  if (native.next.SamePixels(native.shown)) return;
  std::swap(native.next, native.shown);
  // Always asked for, also right after a new shape: whether the system's own repaint
  // for the shape comes after this frame is the system's affair.
  ::InvalidateRect(native.window, nullptr, FALSE);
}

void FormEvents::Paint(Form& form) {
  Form::Native& native = *form.native_;
  PAINTSTRUCT paint;
  HDC windowDc = ::BeginPaint(native.window, &paint);
  if (!native.shown) ComposeAndCompare(form);
  if (native.shown) {
    ::BitBlt(windowDc, 0, 0, native.shown.Width(), native.shown.Height(), native.shown.dc(), 0,
             0, SRCCOPY);
  }
  ::EndPaint(native.window, &paint);
}

}  // namespace platform
