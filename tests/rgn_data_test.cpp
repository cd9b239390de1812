// The shape catalogue against the platform's real regions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/Gdi.h"
#include "rgn/mod_RGN_Data.h"
#include "rgn/mod_RGN_Proc.h"
#include "rgn/mod_RGN_Steps.h"
#include "tests/TestSupport.h"

using namespace mod_RGN_Data;
using testing_support::PixelSet;
using testing_support::RegionPixels;

namespace {

class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    // Some tests read ShapeTable directly, so the table has to be filled before they run.
    EnsureRGNData();
  }
  testing_support::ScriptedPlatform script_;
};

// Builds the shape at the origin, so its pixels come out in the shape's own coordinates. The
// region belongs to the caller and is deleted once its pixels are copied out.
PixelSet ShapePixels(double shape) {
  const platform::RegionHandle region = mod_RGN_Proc::CreateRGNShape(shape, 0, 0);
  PixelSet pixels = RegionPixels(region);
  platform::gdi::DeleteObject(region);
  return pixels;
}

}  // namespace

// Each shape's exact pixels are those of its picture (tests/pictures_test.cpp); here
// the boxes' sizes and their cut corners.
TEST_F(Catalogue, BoxesAreTheirRectanglesLessTheFourCorners) {
  // A 48 by 16 box has 768 pixels and a 16 by 16 one 256; less four corners that is 764 and 252.
  // Shape 7, the burst, is no box and has its own test.
  const struct {
    int shape;
    std::size_t pixels;
    int width, height;
  } cases[] = {{0, 764, 48, 16}, {1, 252, 16, 16}, {2, 252, 16, 16}, {3, 252, 16, 16},
               {4, 252, 16, 16}, {5, 252, 16, 16}, {6, 252, 16, 16}, {8, 764, 48, 16}};
  for (const auto& c : cases) {
    const PixelSet pixels = ShapePixels(c.shape);
    EXPECT_EQ(pixels.size(), c.pixels) << "shape " << c.shape;
    const int right = c.width - 1, bottom = c.height - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}) {
      EXPECT_FALSE(pixels.count({x, y})) << "shape " << c.shape << " corner " << x << "," << y;
    }
    // With the count, this leaves no other pixel out.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [&](const auto& p) {
      return p.first >= 0 && p.first < c.width && p.second >= 0 && p.second < c.height;
    })) << "shape " << c.shape << " lies within its box";
  }
}

// The pixel count fixes the size and row 9 is checked as one run, x from 9 to 13, with the pixel
// on either side missing. The last three points touch the left, right and bottom edges of the box.
TEST_F(Catalogue, TheBurstIsItsSpecklesWithAnEmptyFirstRow) {
  const PixelSet burst = ShapePixels(7);
  EXPECT_EQ(burst.size(), 87u);
  for (int x = 0; x < 16; ++x) EXPECT_FALSE(burst.count({x, 0})) << x;
  const PixelSet row9{{9, 9}, {10, 9}, {11, 9}, {12, 9}, {13, 9}};
  for (const auto& p : row9) EXPECT_TRUE(burst.count(p));
  EXPECT_FALSE(burst.count({8, 9}));
  EXPECT_FALSE(burst.count({14, 9}));
  EXPECT_TRUE(burst.count({0, 2}) && burst.count({15, 11}) && burst.count({3, 15}));
}

// The bounds are left, top, right, bottom, with right and bottom exclusive. The burst's top is 1
// because its first row is empty.
TEST_F(Catalogue, EntriesHaveTheRegionDataLayout) {
  const struct {
    int shape;
    std::uint32_t count;
    RGNRect bound;
  } cases[] = {{0, 3, {0, 0, 48, 16}}, {1, 3, {0, 0, 16, 16}}, {6, 3, {0, 0, 16, 16}},
               {7, 38, {0, 1, 16, 16}}, {8, 3, {0, 0, 48, 16}}};
  for (const auto& c : cases) {
    const RGNDataHeader& header = ShapeTable[c.shape].rdh;
    // The header is four 4-byte fields and a 16-byte bounding rectangle, 32 bytes in all; type 1
    // says that rectangles follow.
    EXPECT_EQ(header.dwSize, 32u);
    EXPECT_EQ(header.iType, 1u);
    EXPECT_EQ(header.nCount, c.count);
    // A rectangle takes 16 bytes, so a box with 3 has 48 bytes of them and the burst with 38 has
    // 608.
    EXPECT_EQ(header.nRgnSize, 16 * c.count);
    EXPECT_EQ(std::memcmp(&header.rcBound, &c.bound, sizeof c.bound), 0) << c.shape;
  }
  // The score panel's rectangles, as the platform's region data lists them.
  const RGNRect panel[] = {{1, 0, 47, 1}, {0, 1, 48, 15}, {1, 15, 47, 16}};
  // A box is its top row, its middle and its bottom row, the outer two shortened by a pixel at
  // each end: 46 + 48 * 14 + 46 = 764.
  EXPECT_EQ(std::memcmp(ShapeTable[0].rects.data(), panel, sizeof panel), 0);
  // Entry 9 and the extra table are never filled.
  const RGNShape<39> emptyShape{};
  const RGNShape<15> emptyExtra{};
  EXPECT_EQ(std::memcmp(&ShapeTable[9], &emptyShape, sizeof emptyShape), 0);
  for (const auto& extra : ExtraShapeTable) {
    EXPECT_EQ(std::memcmp(&extra, &emptyExtra, sizeof emptyExtra), 0);
  }
}

// The pixel counts tell which shape was built. Rounding halves up would turn 6.5 into the burst
// with 87 pixels.
TEST_F(Catalogue, ShapeIndexRoundsHalfToEven) {
  EXPECT_EQ(ShapePixels(6.5).size(), 252u);  // 6
  EXPECT_EQ(ShapePixels(7.5).size(), 764u);  // 8
  EXPECT_EQ(ShapePixels(6.6).size(), 87u);   // 7
}

TEST_F(Catalogue, ShapesThatAreNoRegionEndTheProgramWithTheMessage) {
  // Both 9 and 9.4, which rounds to 9, land on the table entry that is never filled.
  const double indices[] = {9, 10000, 10003, 10007, -1, 10, 9999, 10008, 9.4};
  for (double index : indices) {
    // Cleared for each index so that exactly one message is expected every time. The count of ends
    // is not reset and reaches 9, one for each index.
    script_.messages.clear();
    EXPECT_THROW(mod_RGN_Proc::CreateRGNShape(index, 0, 0), testing_support::ProgramEnded)
        << index;
    ASSERT_EQ(script_.messages.size(), 1u) << index;
    EXPECT_EQ(script_.messages[0], L"It failed in reading of region data.");
  }
  EXPECT_EQ(script_.ends, 9);
}

TEST_F(Catalogue, CreatedShapesMoveByWholePixels) {
  // Positions are cut down to whole pixels, not rounded: 239 twips are 15.93 pixels and give 15,
  // 22.5 twips are 1.5 pixels and give 1.
  const platform::RegionHandle region = mod_RGN_Proc::CreateRGNShape(1, 239, 22.5);
  const PixelSet pixels = RegionPixels(region);
  platform::gdi::DeleteObject(region);
  EXPECT_EQ(*pixels.begin(), std::make_pair(15, 2));  // (15 + 0, 1 + 1): corner cut
  EXPECT_EQ(pixels.size(), 252u);
}
