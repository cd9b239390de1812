#pragma once
// Opaque handles of the windowing platform, carried as plain numbers so that the
// game and the region library never see <windows.h>. A 64-bit Windows may hand out
// handles with bit 31 set, sign-extended to 64 bits: keep them as signed 64-bit
// values, also when they are written into a text.
#include <cstdint>

namespace platform {

using WindowHandle = std::intptr_t;
using DeviceContext = std::intptr_t;
using RegionHandle = std::intptr_t;
using BrushHandle = std::intptr_t;
using ObjectHandle = std::intptr_t;
using BitmapHandle = std::intptr_t;

// A colour as 0x00BBGGRR, the layout of the forms toolkit and of GDI.
using Color = std::uint32_t;

constexpr Color Rgb(unsigned r, unsigned g, unsigned b) {
  return static_cast<Color>(r | (g << 8) | (b << 16));
}

}  // namespace platform
