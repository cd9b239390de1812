// The nine pictures against their shapes: a picture's non-background pixels are
// exactly its shape's pixels, so a picture clipped to its shape loses nothing.
#include <gtest/gtest.h>

#include "platform/Gdi.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"
#include "rgn/mod_RGN_Proc.h"
#include "rgn/mod_RGN_Steps.h"
#include "tests/TestSupport.h"

using platform::Color;
using platform::Rgb;
using testing_support::PixelSet;

namespace {

// Compares picture pixels, read one at a time, with two kinds of reference: the pixel set of the
// matching region, and colours worked out from the coordinates. The fixture fills the shape
// catalogue first, because the regions are built from it. Pictures and regions share the origin
// (0, 0), so their coordinates compare directly.
constexpr Color kWhite = Rgb(0xFF, 0xFF, 0xFF);
constexpr Color kLightGrey = Rgb(0xC0, 0xC0, 0xC0);
constexpr Color kDarkGrey = Rgb(0x80, 0x80, 0x80);
constexpr Color kTeal = Rgb(0x00, 0x80, 0x80);
constexpr Color kMaroon = Rgb(0x80, 0x00, 0x00);
constexpr Color kMagenta = Rgb(0xFF, 0x00, 0xFF);
constexpr Color kRed = Rgb(0xFF, 0x00, 0x00);
constexpr Color kBlack = Rgb(0, 0, 0);

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    mod_RGN_Data::EnsureRGNData();
  }
  const platform::Picture& Picture(int i) { return frm_RGN_Picture::Instance().pPicture(i); }
  Color At(int picture, int x, int y) {
    return testing_support::PixelAt(Picture(picture), x, y);
  }
  // The region belongs to the caller, so it is deleted once its pixels have been copied into the
  // set.
  PixelSet Shape(int i) {
    const platform::RegionHandle region = mod_RGN_Proc::CreateRGNShape(i, 0, 0);
    PixelSet pixels = testing_support::RegionPixels(region);
    platform::gdi::DeleteObject(region);
    return pixels;
  }
  testing_support::ScriptedPlatform script_;
};

}  // namespace

TEST_F(Pictures, NonBackgroundPixelsAreExactlyTheShape) {
  for (int i = 0; i < frm_RGN_Picture::kPictureCount; ++i) {
    const int width = i == 0 || i == 8 ? 48 : 16;
    // The sizes are asserted, not just expected, because they bound the pixel loops below: 48 by
    // 16 for pictures 0 and 8, 16 by 16 for the others.
    ASSERT_EQ(Picture(i).WidthPixels(), width) << i;
    ASSERT_EQ(Picture(i).HeightPixels(), 16) << i;
    // Picture 7 is drawn on magenta, so there white would count as part of the drawing.
    const Color background = i == 7 ? kMagenta : kWhite;
    PixelSet drawn;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < width; ++x) {
        if (At(i, x, y) != background) drawn.insert({x, y});
      }
    }
    EXPECT_EQ(drawn, Shape(i)) << "picture " << i;
  }
}

TEST_F(Pictures, FramesHaveTheirBevelColours) {
  // Picture 3 and 6 (paper) reach over the frame; the others keep it whole, but for
  // the one black pixel on the score panel's right edge.
  for (int i : {0, 1, 2, 4, 5, 8}) {
    const int w = Picture(i).WidthPixels(), h = 16;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // The order of the branches matters: a corner also satisfies outer, and so does the black
        // dot at (47, 8), so both are tested before the plain edge.
        const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
        const bool outer = x == 0 || y == 0 || x == w - 1 || y == h - 1;
        // The dark line runs only along the top and left inside the frame: with w = 16 it covers
        // (1, 1) to (14, 1) and (1, 1) to (1, 14). Other inner pixels are not checked here.
        const bool inner = (y == 1 && x >= 1 && x <= w - 2) || (x == 1 && y >= 1 && y <= h - 2);
        const bool blackDot = (i == 0 || i == 8) && x == 47 && y == 8;
        if (corner) {
          EXPECT_EQ(At(i, x, y), kWhite);
        } else if (blackDot) {
          EXPECT_EQ(At(i, x, y), kBlack);
        } else if (outer) {
          EXPECT_EQ(At(i, x, y), kLightGrey) << i << " " << x << "," << y;
        } else if (inner) {
          EXPECT_EQ(At(i, x, y), kDarkGrey) << i << " " << x << "," << y;
        }
      }
    }
  }
  EXPECT_EQ(At(0, 20, 8), kTeal);
  EXPECT_EQ(At(1, 2, 2), kTeal);
  EXPECT_EQ(At(4, 2, 2), kMaroon);
}

TEST_F(Pictures, EnemyHandsAreThePlayerHandsOnMaroon) {
  for (int hand = 1; hand <= 3; ++hand) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Hand 1 pairs with picture 4, 2 with 5 and 3 with 6; teal is the one colour that may
        // differ.
        const Color player = At(hand, x, y);
        EXPECT_EQ(At(hand + 3, x, y), player == kTeal ? kMaroon : player)
            << hand << " " << x << "," << y;
      }
    }
  }
}

TEST_F(Pictures, PictureEightIsThePanelWithARedTriangle) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 48; ++x) {
      // The triangle widens by two pixels on each side per row: x runs from 23 to 25 at y = 3 and
      // from 3 to 45 at y = 13. Every pixel outside it must equal picture 0.
      const bool triangle = y >= 3 && y <= 13 && x >= 29 - 2 * y && x <= 19 + 2 * y;
      EXPECT_EQ(At(8, x, y), triangle ? kRed : At(0, x, y)) << x << "," << y;
    }
  }
}

TEST_F(Pictures, BurstSpecklesAreGreyOnMagenta) {
  const PixelSet burst = Shape(7);
  for (const auto& [x, y] : burst) {
    const Color c = At(7, x, y);
    EXPECT_TRUE(c == kLightGrey || c == kDarkGrey) << x << "," << y;
  }
}
