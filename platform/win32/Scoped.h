#pragma once
// Owners for the GDI objects that live within one operation or one object: each
// releases what it holds exactly once, also on an early return.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/Frame.h"
#include "platform/win32/Native.h"

namespace platform::win32 {

// A GDI object (pen, brush, font, region, bitmap) that the holder deletes.
template <typename Object>
class ScopedGdiObj {
 public:
  explicit ScopedGdiObj(Object object = nullptr) : object_(object) {}
  ~ScopedGdiObj() { Reset(); }
  ScopedGdiObj(ScopedGdiObj&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ScopedGdiObj& operator=(ScopedGdiObj&& other) noexcept {
    if (this != &other) {
      Reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ScopedGdiObj(const ScopedGdiObj&) = delete;
  ScopedGdiObj& operator=(const ScopedGdiObj&) = delete;

  Object get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void Reset(Object object = nullptr) {
    if (object_ != nullptr) ::DeleteObject(object_);
    object_ = object;
  }

 private:
  Object object_;
};

// Selects an object into a device context for the scope, then puts back the one
// that was selected before.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(::SelectObject(dc, object)) {}
  ~ScopedSelectObject() { ::SelectObject(dc_, previous_); }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// The device context of a window (or of the screen for none) for the scope.
class ScopedGetDC {
 public:
  explicit ScopedGetDC(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~ScopedGetDC() { ::ReleaseDC(window_, dc_); }
  ScopedGetDC(const ScopedGetDC&) = delete;
  ScopedGetDC& operator=(const ScopedGetDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// True when the n bytes at a and b are the same. The C runtime's memcmp compares
// byte by byte; a frame of the strip is some hundred thousand bytes, compared at
// every tick, so this compares eight at a time.
inline bool SameBytes(const void* a, const void* b, std::size_t n) {
  const auto* left = static_cast<const unsigned char*>(a);
  const auto* right = static_cast<const unsigned char*>(b);
  std::size_t i = 0;
  // Blocks of 64 bytes with no early exit inside, which the compiler vectorises.
  for (; i + 64 <= n; i += 64) {
    std::uint64_t difference = 0;
    for (int word = 0; word < 8; ++word) {
      std::uint64_t x, y;
      std::memcpy(&x, left + i + word * 8, 8);
      std::memcpy(&y, right + i + word * 8, 8);
      difference |= x ^ y;
    }
    if (difference != 0) return false;
  }
  for (; i < n; ++i) {
    if (left[i] != right[i]) return false;
  }
  return true;
}

// A bitmap selected into a memory device context of its own: the persistent surface
// of a form, the copy a paint composes in, a picture. Move-only; releases both.
class MemoryBitmap {
 public:
  MemoryBitmap() = default;
  ~MemoryBitmap() { Release(); }
  MemoryBitmap(MemoryBitmap&& other) noexcept { *this = std::move(other); }
  MemoryBitmap& operator=(MemoryBitmap&& other) noexcept {
    if (this != &other) {
      Release();
      dc_ = std::exchange(other.dc_, nullptr);
      bitmap_ = std::exchange(other.bitmap_, nullptr);
      previous_ = std::exchange(other.previous_, nullptr);
      bits_ = std::exchange(other.bits_, nullptr);
      width_ = std::exchange(other.width_, 0);
      height_ = std::exchange(other.height_, 0);
    }
    return *this;
  }
  MemoryBitmap(const MemoryBitmap&) = delete;
  MemoryBitmap& operator=(const MemoryBitmap&) = delete;

  // A 32-bit top-down device-independent bitmap, so that pictures copied onto it
  // keep their exact colours. Empty when it cannot be made.
  static MemoryBitmap Dib32(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return Adopt(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  }

  // Takes over bitmap, which the holder then deletes.
  static MemoryBitmap Adopt(HBITMAP bitmap) {
    MemoryBitmap made;
    if (bitmap == nullptr) return made;
    BITMAP info{};
    ::GetObjectW(bitmap, sizeof info, &info);
    made.dc_ = ::CreateCompatibleDC(nullptr);
    made.previous_ = ::SelectObject(made.dc_, bitmap);
    made.bitmap_ = bitmap;
    made.bits_ = info.bmBits;
    made.width_ = info.bmWidth;
    made.height_ = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    return made;
  }

  explicit operator bool() const { return bitmap_ != nullptr; }
  HDC dc() const { return dc_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // True when both are 32-bit bitmaps of one size with the same colours.
  bool SamePixels(const MemoryBitmap& other) const {
    if (bits_ == nullptr || other.bits_ == nullptr) return false;
    ::GdiFlush();  // drawing into a DIB section may still be batched
    return frame::SameColours(Pixels(), other.Pixels());
  }

  // SamePixels within area only (both bitmaps of one size, area within them).
  bool SamePixelsWithin(const MemoryBitmap& other, const RECT& area) const {
    if (bits_ == nullptr || other.bits_ == nullptr) return false;
    if (width_ != other.width_ || height_ != other.height_) return false;
    ::GdiFlush();  // drawing into a DIB section may still be batched
    return frame::SameColours(Part(area), other.Part(area));
  }

  // Sets every pixel of area (within this 32-bit bitmap) to pixel, as it is stored.
  void FillPixels(const RECT& area, std::uint32_t pixel) {
    if (bits_ == nullptr) return;
    ::GdiFlush();  // drawing into a DIB section may still be batched
    auto* row = static_cast<std::uint32_t*>(bits_) + static_cast<std::ptrdiff_t>(width_) * area.top;
    for (LONG y = area.top; y < area.bottom; ++y, row += width_) {
      std::fill(row + area.left, row + area.right, pixel);
    }
  }

  // Makes this a copy of other's pixels, at other's size; both 32-bit bitmaps.
  void CopyPixelsFrom(const MemoryBitmap& other) {
    if (other.bits_ == nullptr) {
      Release();
      return;
    }
    if (bits_ == nullptr || width_ != other.width_ || height_ != other.height_) {
      *this = Dib32(other.width_, other.height_);
      if (bits_ == nullptr) return;
    }
    ::GdiFlush();  // drawing into a DIB section may still be batched
    std::memcpy(bits_, other.bits_, static_cast<std::size_t>(width_) * height_ * 4);
  }

  // Draws source at the top left with each of its pixels as a block of scale × scale
  // pixels, cut at this bitmap's edges. False (and nothing drawn) unless both are
  // 32-bit bitmaps.
  bool CopyEnlarged(const MemoryBitmap& source, int scale) {
    if (bits_ == nullptr || source.bits_ == nullptr || scale < 1) return false;
    ::GdiFlush();  // drawing into a DIB section may still be batched
    frame::Enlarge(source.Pixels(),
                   {static_cast<unsigned char*>(bits_), width_, height_,
                    static_cast<std::ptrdiff_t>(width_) * 4},
                   scale);
    return true;
  }

  void Release() {
    if (bitmap_ == nullptr) return;
    ::SelectObject(dc_, previous_);
    ::DeleteDC(dc_);
    ::DeleteObject(bitmap_);
    dc_ = nullptr;
    bitmap_ = nullptr;
    bits_ = nullptr;
    previous_ = nullptr;
    width_ = height_ = 0;
  }

 private:
  // A DIB section's rows follow one another, 4 bytes a pixel.
  frame::Pixels Pixels() const {
    return {static_cast<const unsigned char*>(bits_), width_, height_,
            static_cast<std::ptrdiff_t>(width_) * 4};
  }

  frame::Pixels Part(const RECT& area) const {
    const frame::Pixels all = Pixels();
    return {all.data + all.stride * area.top + 4 * static_cast<std::ptrdiff_t>(area.left),
            static_cast<int>(area.right - area.left), static_cast<int>(area.bottom - area.top),
            all.stride};
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;  // a DIB section's pixels
  int width_ = 0;
  int height_ = 0;
};

// Fills a rectangle of dc with one colour.
inline void FillWithColor(HDC dc, const RECT& area, COLORREF color) {
  ScopedGdiObj<HBRUSH> brush(::CreateSolidBrush(color));
  ::FillRect(dc, &area, brush.get());
}

inline void FillWithColor(HDC dc, int width, int height, COLORREF color) {
  FillWithColor(dc, RECT{0, 0, width, height}, color);
}

}  // namespace platform::win32
