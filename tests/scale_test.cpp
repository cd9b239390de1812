// The scale at which forms are shown on a dense screen: the strip at a whole number
// of screen pixels per picture pixel that lets it fit across the screen's usable
// width, a framed form at the screen's own density.
#include <gtest/gtest.h>

#include "platform/Scale.h"

namespace {

using namespace platform::scale;

TEST(Scale, TheStripTakesTheScreensWholeScaleThatItFitsAcross) {
  const struct {
    int screenScale;
    int usableWidth;
    int strip;
  } cases[] = {
      {1, 1024, 1}, {2, 1024, 2}, {3, 1024, 2},  // 1488 would not fit
      {3, 1488, 3}, {3, 1487, 2}, {2, 991, 1},   {4, 3840, 4},
      {1, 400, 1},  // narrower than the strip even at 1: never below 1
      {3, 0, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripScale(c.screenScale, c.usableWidth), c.strip)
        << "scale " << c.screenScale << " on " << c.usableWidth << " pixels";
  }
}

TEST(Scale, BorderlessFormsAreCappedAndFramedOnesFollowTheDensity) {
  EXPECT_EQ(FormScale(platform::BorderStyle::None, 288, 1024), 2.0);
  EXPECT_EQ(FormScale(platform::BorderStyle::None, 192, 800), 1.0);
  EXPECT_EQ(FormScale(platform::BorderStyle::None, 144, 1024), 1.0);
  EXPECT_EQ(FormScale(platform::BorderStyle::FixedDialog, 144, 400), 1.5);
  EXPECT_EQ(FormScale(platform::BorderStyle::FixedDialog, 288, 1024), 3.0);
}

}  // namespace
