#pragma once
// The shape catalogue: each shape is a list of rectangles in pixels, stored in the
// exact memory layout of rectangle region data (a 32-byte RGNDATAHEADER directly
// followed by the rectangles), so that an entry is handed to region creation as it
// is. Shape i is painted with picture i of frm_RGN_Picture.
#include <array>
#include <cstddef>
#include <cstdint>

namespace mod_RGN_Data {

struct RGNRect {
  std::int32_t left, top, right, bottom;  // right and bottom exclusive
};

struct RGNDataHeader {
  std::uint32_t dwSize;    // 32 in a filled entry
  std::uint32_t iType;     // 1: rectangles
  std::uint32_t nCount;    // rectangles in use
  std::uint32_t nRgnSize;  // bytes of rectangles in use: 16 × nCount
  RGNRect rcBound;
};

template <std::size_t Capacity>
struct RGNShape {
  RGNDataHeader rdh;
  std::array<RGNRect, Capacity> rects;
};

constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kRectanglesType = 1;
static_assert(sizeof(RGNRect) == 16);
static_assert(sizeof(RGNDataHeader) == kHeaderSize);
static_assert(offsetof(RGNDataHeader, rcBound) == 16);
static_assert(offsetof(RGNShape<39>, rects) == 32);
static_assert(sizeof(RGNShape<39>) == 32 + 39 * 16);
static_assert(sizeof(RGNShape<15>) == 32 + 15 * 16);

constexpr int kShapeCount = 10;         // ShapeIndex 0..9; 9 is never filled
constexpr int kExtraShapeBase = 10000;  // ShapeIndex 10000..10007
constexpr int kExtraShapeCount = 8;

// All zero at start; InitRGNData fills entries 0 to 8 of ShapeTable. Nothing fills
// entry 9 or ExtraShapeTable.
extern std::array<RGNShape<39>, kShapeCount> ShapeTable;
extern std::array<RGNShape<15>, kExtraShapeCount> ExtraShapeTable;

// True once InitRGNData has run; the catalogue is filled once per run.
extern bool RGNDataReady;

// Writes entries 0 to 8 of ShapeTable, in that order, with the catalogue's
// rectangles.
void InitRGNData();

// Fills the catalogue on its first use (InitRGNData once, then RGNDataReady).
void EnsureRGNData();

}  // namespace mod_RGN_Data
