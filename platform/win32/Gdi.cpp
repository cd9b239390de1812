/*
 * Passes the platform's region, brush and clipping calls to GDI: handles are converted on the way
 * in, and results come back as GDI gives them. FillRgn also reports the filled area to the form
 * whose surface it hit. ScaledRegion builds a region from stored data with its edges multiplied.
 * Regions and brushes created here belong to the caller, who ends them with DeleteObject.
 */
#include "platform/Gdi.h"

#include <cmath>
#include <vector>

#include "platform/win32/FormNative.h"

namespace platform::gdi {

using win32::ToHandle;
using win32::ToHdc;
using win32::ToHrgn;

RegionHandle ExtCreateRegion(const void* regionData, std::uint32_t byteCount) {
  const XFORM identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  return ToHandle<RegionHandle>(
      ::ExtCreateRegion(&identity, byteCount, static_cast<const RGNDATA*>(regionData)));
}

int OffsetRgn(RegionHandle region, int dx, int dy) { return ::OffsetRgn(ToHrgn(region), dx, dy); }

// The destination must already be a region; GDI overwrites it, and it may also be one of the
// sources.
int CombineRgn(RegionHandle destination, RegionHandle source1, RegionHandle source2,
               CombineMode mode) {
  return ::CombineRgn(ToHrgn(destination), ToHrgn(source1), ToHrgn(source2),
                      static_cast<int>(mode));
}

bool DeleteObject(RegionHandle region) { return ::DeleteObject(ToHrgn(region)) != 0; }
bool DeleteObject(BrushHandle brush) { return ::DeleteObject(win32::ToHbrush(brush)) != 0; }

// GDI clips to a copy, so the caller still owns the region.
int SelectClipRgn(DeviceContext dc, RegionHandle region) {
  return ::SelectClipRgn(ToHdc(dc), ToHrgn(region));
}

BrushHandle CreateBrushIndirect(const LogBrush& brush) {
  const LOGBRUSH native{static_cast<UINT>(brush.style), brush.color,
                        static_cast<ULONG_PTR>(brush.hatch)};
  return ToHandle<BrushHandle>(::CreateBrushIndirect(&native));
}

// Returns the brush selected before; select it back before deleting the new one.
BrushHandle SelectObject(DeviceContext dc, BrushHandle brush) {
  return ToHandle<BrushHandle>(::SelectObject(ToHdc(dc), win32::ToHbrush(brush)));
}

// A fill on a form's persistent surface counts as drawn there, so that its next
// clear reaches it.
bool FillRgn(DeviceContext dc, RegionHandle region, BrushHandle brush) {
  const bool filled = ::FillRgn(ToHdc(dc), ToHrgn(region), win32::ToHbrush(brush)) != 0;
  if (Form::Native* surfaceOf = FormEvents::SurfaceOwner(ToHdc(dc))) {
    RECT box{};
    ::GetRgnBox(ToHrgn(region), &box);
    FormEvents::SurfaceDrawn(*surfaceOf, box);
  }
  return filled;
}

}  // namespace platform::gdi

namespace platform::win32 {

// Whole-number scales keep every edge whole; the rectangles stay in their bands.
HRGN ScaledRegion(const std::vector<char>& data, double scale) {
  if (data.size() < sizeof(RGNDATAHEADER)) return nullptr;
  // The edges are rewritten in place, so the caller's data is copied first.
  std::vector<char> scaled = data;
  auto* region = reinterpret_cast<RGNDATA*>(scaled.data());
  // Halves round away from zero: edge 7 at scale 1.5 is 10.5 and becomes 11. Equal edges round
  // alike, so touching rectangles still touch.
  const auto times = [scale](LONG edge) { return static_cast<LONG>(std::lround(edge * scale)); };
  const auto enlarge = [&](RECT& rect) {
    rect = RECT{times(rect.left), times(rect.top), times(rect.right), times(rect.bottom)};
  };
  auto* rects = reinterpret_cast<RECT*>(region->Buffer);
  for (DWORD i = 0; i < region->rdh.nCount; ++i) enlarge(rects[i]);
  enlarge(region->rdh.rcBound);
  return ::ExtCreateRegion(nullptr, static_cast<DWORD>(scaled.size()), region);
}

}  // namespace platform::win32
