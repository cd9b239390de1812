#pragma once
// The region and drawing calls of the shaped-window library, as the GDI names them.
// Regions are sets of whole pixels; a device context is a drawing surface with a
// clip region and a selected brush.
#include <cstdint>

#include "platform/Handles.h"

namespace platform::gdi {

// A region from rectangle region data (a 32-byte header, the RGNDATAHEADER layout,
// directly followed by its rectangles) under the identity transform. byteCount
// covers header and rectangles. Returns the new region, owned by the caller, or none
// when the data is no valid region.
RegionHandle ExtCreateRegion(const void* regionData, std::uint32_t byteCount);

// Moves a region by whole pixels. Returns the region's complexity, 0 on failure.
int OffsetRgn(RegionHandle region, int dx, int dy);

enum class CombineMode { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

// destination ← source1 combined with source2. Returns the complexity, 0 on failure.
int CombineRgn(RegionHandle destination, RegionHandle source1, RegionHandle source2,
               CombineMode mode);

// Releases a region or a brush that the caller owns. False when there is none.
bool DeleteObject(RegionHandle region);
bool DeleteObject(BrushHandle brush);

// Clips later drawing on dc to a copy of region; none lifts the clip. The caller
// keeps the region.
int SelectClipRgn(DeviceContext dc, RegionHandle region);

enum class BrushStyle : std::uint32_t { Solid = 0, Null = 1, Hatched = 2 };

struct LogBrush {
  BrushStyle style = BrushStyle::Solid;
  Color color = 0;
  std::intptr_t hatch = 0;
};

// A brush, owned by the caller; none on failure.
BrushHandle CreateBrushIndirect(const LogBrush& brush);

// Selects brush into dc and returns the brush selected before, which the caller
// selects again before releasing brush.
BrushHandle SelectObject(DeviceContext dc, BrushHandle brush);

// Fills region on dc with brush. False on failure.
bool FillRgn(DeviceContext dc, RegionHandle region, BrushHandle brush);

}  // namespace platform::gdi
