#include "rgn/mod_RGN_Data.h"

#include <initializer_list>

namespace mod_RGN_Data {

std::array<RGNShape<39>, kShapeCount> ShapeTable{};
std::array<RGNShape<15>, kExtraShapeCount> ExtraShapeTable{};
bool RGNDataReady = false;

namespace {

// Fills an entry from its rectangles, listed in bands from top to bottom and from
// left to right within a band; the bound is computed from them.
template <std::size_t Capacity>
void Fill(RGNShape<Capacity>& shape, std::initializer_list<RGNRect> rectangles) {
  shape.rdh.dwSize = kHeaderSize;
  shape.rdh.iType = kRectanglesType;
  shape.rdh.nCount = static_cast<std::uint32_t>(rectangles.size());
  shape.rdh.nRgnSize = static_cast<std::uint32_t>(sizeof(RGNRect) * rectangles.size());
  RGNRect bound = *rectangles.begin();
  std::size_t i = 0;
  for (const RGNRect& r : rectangles) {
    shape.rects[i++] = r;
    if (r.left < bound.left) bound.left = r.left;
    if (r.top < bound.top) bound.top = r.top;
    if (r.right > bound.right) bound.right = r.right;
    if (r.bottom > bound.bottom) bound.bottom = r.bottom;
  }
  shape.rdh.rcBound = bound;
}

// A full rectangle less its four corner pixels.
template <std::size_t Capacity>
void FillRoundedBox(RGNShape<Capacity>& shape, std::int32_t width, std::int32_t height) {
  Fill(shape, {{1, 0, width - 1, 1}, {0, 1, width, height - 1}, {1, height - 1, width - 1, height}});
}

// The burst: speckles one pixel high; row 0 is empty.
void FillBurst(RGNShape<39>& shape) {
  Fill(shape, {
      {1, 1, 3, 2},    {8, 1, 10, 2},
      {0, 2, 3, 3},    {8, 2, 10, 3},   {11, 2, 13, 3}, {14, 2, 16, 3},
      {0, 3, 2, 4},    {4, 3, 6, 4},    {11, 3, 16, 4},
      {4, 4, 6, 5},    {7, 4, 9, 5},    {13, 4, 15, 5},
      {7, 5, 9, 6},    {10, 5, 12, 6},
      {1, 6, 3, 7},    {5, 6, 8, 7},    {10, 6, 12, 7},
      {1, 7, 3, 8},    {5, 7, 7, 8},
      {11, 8, 13, 9},
      {9, 9, 14, 10},
      {5, 10, 7, 11},  {9, 10, 11, 11}, {12, 10, 14, 11},
      {2, 11, 4, 12},  {5, 11, 7, 12},  {14, 11, 16, 12},
      {1, 12, 4, 13},  {8, 12, 10, 13}, {14, 12, 16, 13},
      {1, 13, 3, 14},  {7, 13, 10, 14}, {13, 13, 15, 14},
      {3, 14, 5, 15},  {7, 14, 9, 15},  {12, 14, 15, 15},
      {3, 15, 5, 16},  {12, 15, 14, 16},
  });
}

}  // namespace

void InitRGNData() {
  FillRoundedBox(ShapeTable[0], 48, 16);  // score panel
  for (int i = 1; i <= 6; ++i) FillRoundedBox(ShapeTable[i], 16, 16);  // hands
  FillBurst(ShapeTable[7]);
  FillRoundedBox(ShapeTable[8], 48, 16);
}

void EnsureRGNData() {
  if (RGNDataReady) return;
  InitRGNData();
  RGNDataReady = true;
}

}  // namespace mod_RGN_Data
