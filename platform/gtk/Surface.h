#pragma once
// Device contexts on Linux and every write through them: a device context names a
// cairo image surface that its owner keeps, with a clip region and a brush, and
// each drawing made through it is counted, so that the owner can tell whether
// anyone drew on its surface.
#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Handles.h"
#include "platform/gtk/Region.h"
#include "platform/gtk/Scoped.h"

namespace platform::gtk {

// A device context's pixels, to be read only: 32 bits a pixel, rows `stride` bytes
// apart, and the device scale of the surface (screen pixels per layout pixel).
struct PixelView {
  const unsigned char* data = nullptr;
  int width = 0, height = 0, stride = 0;
  double scaleX = 1, scaleY = 1;
  explicit operator bool() const { return data != nullptr; }
  std::uint32_t At(int x, int y) const {
    std::uint32_t pixel;
    std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, sizeof pixel);
    return pixel;
  }
};

// A drawing surface as the region library sees a device context: the cairo image
// it draws on (borrowed from its owner), a clip region (none: no clip) and the
// brush selected into it.
//
// Every drawing on the surface is counted (writes), so that its owner can tell
// whether anyone drew on it since it last looked, and skip work when nobody did.
// The owner may also hold drawing back (FormSurface.cpp): the surface then lags
// behind what was drawn until it catches up. Both rest on the surface being out of
// reach: the drawing functions below get it through WriteTarget, which catches up
// and counts, and anyone else can only read it through Pixels, which catches up.
class DcState {
 public:
  SharedRegion clip;
  BrushHandle brush{};

  bool HasSurface() const { return surface_ != nullptr; }
  std::uint64_t writes() const { return writes_; }
  // The pixels of a 32-bit image surface, brought up to date; empty for any
  // other surface or none.
  PixelView Pixels();
  // The owner holds drawing back until the surface is next read or drawn on:
  // catchUp(owner) is called then, once, with the hold already ended.
  void HoldBack(void (*catchUp)(void* owner), void* owner) {
    catchUp_ = catchUp;
    owner_ = owner;
  }
  // The owner caught up by itself.
  void EndHoldBack() { catchUp_ = nullptr; }

 private:
  friend DeviceContext CreateDc(cairo_surface_t* surface);
  friend void SetDcSurface(DeviceContext dc, cairo_surface_t* surface);
  friend cairo_surface_t* WriteTarget(DcState& state);
  void CatchUp() {
    if (catchUp_ == nullptr) return;
    const auto catchUp = catchUp_;
    catchUp_ = nullptr;
    catchUp(owner_);
  }
  cairo_surface_t* surface_ = nullptr;
  std::uint64_t writes_ = 0;
  void (*catchUp_)(void* owner) = nullptr;
  void* owner_ = nullptr;
};

// The surface to draw on, brought up to date, the drawing counted; only for the
// drawing functions of this header (Surface.cpp), which check first that they will
// draw.
cairo_surface_t* WriteTarget(DcState& state);

// Device contexts, made and released by the forms that own their surfaces.
DeviceContext CreateDc(cairo_surface_t* surface);
void SetDcSurface(DeviceContext dc, cairo_surface_t* surface);
void DeleteDc(DeviceContext dc);
// The device context's state; null when dc names none.
DcState* FindDc(DeviceContext dc);
// Asks the processor for the device context's state (see FormEvents::Prefetch).
void PrefetchDc(DeviceContext dc);

// A device context that the holder deletes, made on the first surface it is
// pointed at and kept, under the same handle, when it is pointed at another.
// Move-only.
class OwnedDc {
 public:
  OwnedDc() = default;
  ~OwnedDc() { DeleteDc(dc_); }
  OwnedDc(OwnedDc&& other) noexcept : dc_(std::exchange(other.dc_, DeviceContext{})) {}
  OwnedDc& operator=(OwnedDc&& other) noexcept {
    if (this != &other) {
      DeleteDc(dc_);
      dc_ = std::exchange(other.dc_, DeviceContext{});
    }
    return *this;
  }
  OwnedDc(const OwnedDc&) = delete;
  OwnedDc& operator=(const OwnedDc&) = delete;

  DeviceContext get() const { return dc_; }
  // Later drawing through the context goes to surface, which the caller keeps.
  void PointAt(cairo_surface_t* surface) {
    if (dc_ == DeviceContext{}) {
      dc_ = CreateDc(surface);
    } else {
      SetDcSurface(dc_, surface);
    }
  }

 private:
  DeviceContext dc_{};
};

// A cairo context on a device context's surface, clipped to its clip region, the
// drawing counted. Null when dc names no device context or it has no surface.
// Released at the end of the scope.
class DcDrawing {
 public:
  explicit DcDrawing(DeviceContext dc);
  ~DcDrawing();
  DcDrawing(const DcDrawing&) = delete;
  DcDrawing& operator=(const DcDrawing&) = delete;
  cairo_t* get() const { return cr_; }
  explicit operator bool() const { return cr_ != nullptr; }

 private:
  cairo_t* cr_ = nullptr;
};

// Copies an image surface of 32 bits a pixel onto dc's surface with its top left
// corner at (left, top), pixel for pixel, within dc's clip region and the surface.
// Does nothing when dc names no device context.
void CopyImage(DeviceContext dc, cairo_surface_t* image, int left, int top);

// The same through clip (null: unclipped) instead of dc's clip region.
void CopyImageThrough(DeviceContext dc, cairo_surface_t* image, int left, int top,
                      const pixman_region32_t* clip);

// Fills dc's surface (32 bits a pixel) with a colour 0x00BBGGRR within its clip
// region. Does nothing when dc names no device context.
void FillImage(DeviceContext dc, Color color);


// The same within area and, unless it is null, within clip (dc's own clip aside).
void FillImageWithin(DeviceContext dc, Color color, const cairo_rectangle_int_t& area,
                     const pixman_region32_t* clip);

// Limits later drawing on cr to region.
void ClipToRegion(cairo_t* cr, const pixman_region32_t& region);

// A colour 0x00BBGGRR as cairo's source.
void SetSourceColor(cairo_t* cr, Color color);

}  // namespace platform::gtk
