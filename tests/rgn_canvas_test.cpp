// The region canvas on a real window: painting, gathering outlines, applying them
// as the window's shape, and the Tag protocol.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/Gdi.h"
#include "platform/Screen.h"
#include "platform/Text.h"
#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Proc.h"
#include "rgn/mod_RGN_Steps.h"
#include "tests/CanvasForm.h"
#include "tests/TestSupport.h"

using namespace mod_RGN_Proc;
using testing_support::PixelAt;
using testing_support::PixelSet;
using testing_support::WindowRegionPixels;

namespace {

constexpr platform::Color kTeal = platform::Rgb(0x00, 0x80, 0x80);
constexpr platform::Color kRed = platform::Rgb(0xFF, 0x00, 0x00);

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sizes go in as twips, 15 to the pixel here: 31 cells of 16 pixels are 496 pixels or 7440
    // twips, and 56 pixels are 840 twips.
    BeginRGNCanvas(canvas_, 1, 31 * PixelToTwipX(16), PixelToTwipY(56));
  }

  // Takes pixels and hands over twips. DrawRGNShape writes the snapped position back into its x
  // and y, so it needs variables; the helper drops what comes back.
  void Draw(double shape, double xPixels, double yPixels) {
    double x = PixelToTwipX(xPixels);
    double y = PixelToTwipY(yPixels);
    DrawRGNShape(shape, canvas_, x, y);
  }

  platform::Color Surface(int x, int y) { return PixelAt(canvas_.hdc(), x, y); }
  // Reads a pixel of the source picture itself, in the picture's own coordinates, as the expected
  // value for Surface.
  platform::Color PictureAt(int picture, int x, int y) {
    return PixelAt(frm_RGN_Picture::Instance().pPicture(picture), x, y);
  }

  // Declared before the canvas so that it is constructed first and destroyed last: the canvas
  // lives wholly under the scripted platform.
  testing_support::ScriptedPlatform script_;
  testing_support::CanvasForm canvas_;
};

}  // namespace

TEST_F(Canvas, BeginPreparesAnEmptyCanvasOfTheGivenSize) {
  EXPECT_EQ(canvas_.Tag, L"0,1");
  EXPECT_EQ(canvas_.Left(), 0);
  EXPECT_EQ(canvas_.Top(), 0);
  EXPECT_TRUE(canvas_.AutoRedraw());
  EXPECT_EQ(canvas_.Width(), 7440);
  EXPECT_EQ(canvas_.Height(), 840);

  // A size of -1 asks for the whole screen width and the height of the work area.
  BeginRGNCanvas(canvas_, 3, -1, -1);
  EXPECT_EQ(canvas_.Tag, L"0,3");
  EXPECT_EQ(canvas_.Width(), platform::Screen::Width());
  EXPECT_EQ(canvas_.Height(), WorkAreaHeight());
}

TEST_F(Canvas, AppliedOutlineIsTheUnionOfTheDrawnShapes) {
  Draw(0, 0, 0);
  Draw(1, 0, 16);
  Draw(7, 16, 40);
  // The number before the comma is the handle of the outline gathered so far: nonzero from the
  // first draw on, and 0 again once ApplyRGNCanvas has used it.
  EXPECT_NE(platform::ValInteger(canvas_.Tag), 0);
  ApplyRGNCanvas(canvas_);
  EXPECT_EQ(canvas_.Tag, L"0,1");

  const PixelSet window = WindowRegionPixels(canvas_.hwnd());
  // The three shapes do not overlap, so the union is the plain sum: 764 for the wide box, 252 for
  // the small one, 87 for the burst, 1103 together.
  EXPECT_EQ(window.size(), 764u + 252u + 87u);
  for (const auto& corner : PixelSet{{0, 0}, {47, 0}, {0, 16}, {15, 31}}) {
    EXPECT_FALSE(window.count(corner)) << corner.first << "," << corner.second;
  }
  // The burst's box starts at row 40, but its first row is empty, so the window has no pixel
  // there.
  for (int x = 16; x < 32; ++x) EXPECT_FALSE(window.count({x, 40})) << x;
  EXPECT_TRUE(window.count({1, 0}) && window.count({47, 1}) && window.count({17, 41}));

  // Each shape shows its own picture, clipped to it.
  EXPECT_EQ(Surface(20, 5), kTeal);
  // The burst was drawn at (16, 40), so window pixel (17, 41) is pixel (1, 1) of picture 7.
  EXPECT_EQ(Surface(17, 41), PictureAt(7, 1, 1));
  EXPECT_EQ(Surface(16, 40), canvas_.BackColor());  // outside the burst: not painted
}

// 239 twips are 15.93 pixels and snap down to 15, written back as 225 twips; 240 is exactly 16
// pixels and stays.
TEST_F(Canvas, PositionsSnapToWholePixelsAndAreWrittenBack) {
  double x = 239, y = 240;
  DrawRGNShape(1, canvas_, x, y);
  EXPECT_EQ(x, 225);
  EXPECT_EQ(y, 240);
  ApplyRGNCanvas(canvas_);
  const PixelSet window = WindowRegionPixels(canvas_.hwnd());
  // The set is ordered by x, then y. The shape's corner (15, 16) is cut off, so the first pixel of
  // its leftmost column is (15, 17).
  EXPECT_EQ(*window.begin(), std::make_pair(15, 17));
}

// A draw clears the canvas only when no outline is being gathered. Applying ends the redraw, so
// the third draw starts a new one and wipes shape 1 at (8, 2).
TEST_F(Canvas, FirstShapeOfEachRedrawClearsTheCanvas) {
  Draw(1, 0, 0);
  Draw(2, 16, 0);
  EXPECT_EQ(Surface(8, 2), PictureAt(1, 8, 2));  // the second shape did not clear
  ApplyRGNCanvas(canvas_);
  Draw(3, 32, 0);
  EXPECT_EQ(Surface(8, 2), canvas_.BackColor());
  EXPECT_EQ(Surface(40, 8), PictureAt(3, 8, 8));
}

// A clear leaves no pixel of what was drawn before it, however it was drawn: the
// canvas's every pixel is its BackColor afterwards.
TEST_F(Canvas, ClearingLeavesNothingThatWasDrawn) {
  namespace gdi = platform::gdi;
  // Kept because the last case changes the back colour; each case starts from this one, and the
  // test ends with it.
  const platform::Color back = canvas_.BackColor();
  struct Case {
    const char* name;
    std::function<void()> draw;
  };
  const Case cases[] = {
      {"pictures along the rows",
       [&] {
         // Eleven pictures, at cells 0, 3, up to 30, alternating between the top row and row 40.
         for (int cell = 0; cell < 31; cell += 3) Draw(1 + cell % 7, 16 * cell, 40 * (cell % 2));
       }},
      {"more pictures than a clear keeps apart",
       [&] {
         for (int i = 0; i < 80; ++i) Draw(1 + i % 7, 16 * (i % 31), 40 * (i % 2));
       }},
      {"pictures partly beyond the edges",
       [&] {
         // The canvas is 496 by 56 pixels. The first picture reaches 8 pixels past the right and
         // bottom edges, the second starts 8 pixels before the left and top ones.
         Draw(1, 488, 48);
         Draw(2, -8, -8);
       }},
      {"a region filled on the canvas's device context",
       [&] {
         const platform::RegionHandle spot = CreateRGNShape(1, PixelToTwipX(96), 0);
         const platform::BrushHandle red =
             gdi::CreateBrushIndirect({gdi::BrushStyle::Solid, kRed, 0});
         // This paints without going through DrawRGNShape, so a clear that knew only of drawn
         // shapes would leave the red spot behind.
         EXPECT_TRUE(gdi::FillRgn(canvas_.hdc(), spot, red));
         EXPECT_EQ(Surface(104, 8), kRed);
         gdi::DeleteObject(red);
         gdi::DeleteObject(spot);
       }},
      {"a clear through a clip, a picture outside the clip",
       [&] {
         Draw(3, 64, 0);
         Draw(4, 200, 40);
         ApplyRGNCanvas(canvas_);
         const platform::RegionHandle clip = CreateRGNShape(4, PixelToTwipX(200), PixelToTwipY(40));
         // The clip covers just picture 4, so the Cls below may wipe that one but must leave
         // picture 3 at (64, 0) standing for the full clear that follows the case.
         gdi::SelectClipRgn(canvas_.hdc(), clip);
         canvas_.Cls();
         // An empty handle takes the clip off. Left on, it would confine the final Cls of the loop
         // to picture 4's outline.
         gdi::SelectClipRgn(canvas_.hdc(), platform::RegionHandle{});
         gdi::DeleteObject(clip);
         EXPECT_EQ(Surface(72, 8), PictureAt(3, 8, 8)) << "outside the clip: kept";
       }},
      {"a new back colour",
       [&] {
         Draw(1, 0, 0);
         canvas_.SetBackColor(kRed);
       }},
  };
  for (const Case& each : cases) {
    canvas_.SetBackColor(back);
    each.draw();
    // Ends the redraw the case began, so that the next case's first draw starts a fresh one.
    ApplyRGNCanvas(canvas_);
    canvas_.Cls();
    // Read after the case has run, since the last case expects red and not the original colour.
    const platform::Color expected = canvas_.BackColor();
    int left = 0;
    for (int y = 0; y < 56; ++y) {
      // Mismatches are counted, not checked one by one, so a failing case gives one message
      // instead of up to 27,776.
      for (int x = 0; x < 31 * 16; ++x) left += Surface(x, y) != expected;
    }
    EXPECT_EQ(left, 0) << each.name << ": pixels not cleared";
    canvas_.Tag = L"0,1";
  }
  canvas_.SetBackColor(back);
}

// The window shows each redraw, also a picture drawn where no redraw drew before.
TEST_F(Canvas, WindowShowsAPictureDrawnWhereNothingWasBefore) {
  using namespace std::chrono_literals;
  // Builds a condition to wait on: the screen pixel at (x, y) equals the middle of the picture.
  // The caller therefore passes the drawing position plus 8, as (168, 48) for a picture at (160,
  // 40). Position and picture are captured by value because the condition outlives this call.
  const auto shows = [&](int picture, int x, int y) {
    return [=, this] {
      const testing_support::ShownImage image = testing_support::ShownOnScreen(canvas_.hwnd());
      return image.Holds(x, y) && image.At(x, y) == PictureAt(picture, 8, 8);
    };
  };
  // Were picture 3's middle the back colour, the last wait would succeed without the picture ever
  // being shown.
  ASSERT_NE(PictureAt(3, 8, 8), canvas_.BackColor());
  canvas_.Show();
  Draw(1, 0, 0);
  ApplyRGNCanvas(canvas_);
  ASSERT_TRUE(testing_support::PumpMessagesUntil(shows(1, 8, 8), 3s));
  Draw(1, 0, 0);
  Draw(3, 160, 40);
  ApplyRGNCanvas(canvas_);
  EXPECT_TRUE(testing_support::PumpMessagesUntil(shows(3, 168, 48), 3s));
}

// 1.5 and 2.5 both go to 2; rounding halves up would make the second one 3. Rows 0 and 15 are left
// out because the shape's corners are cut there.
TEST_F(Canvas, ShapeIndexSelectsItsPictureRoundedHalfToEven) {
  Draw(1.5, 0, 0);
  Draw(2.5, 16, 0);
  for (int x = 0; x < 16; ++x) {
    for (int y = 1; y < 15; ++y) {
      EXPECT_EQ(Surface(x, y), PictureAt(2, x, y));
      EXPECT_EQ(Surface(16 + x, y), PictureAt(2, x, y));
    }
  }
}

// Mode 0 paints nothing, yet the outline is still gathered and shapes the window.
TEST_F(Canvas, OtherModesOnlyGatherTheOutline) {
  canvas_.Tag = L"0,0";
  Draw(1, 0, 0);
  EXPECT_EQ(Surface(8, 8), canvas_.BackColor());
  EXPECT_EQ(platform::TextAfter(canvas_.Tag, L','), L"0");
  ApplyRGNCanvas(canvas_);
  EXPECT_EQ(WindowRegionPixels(canvas_.hwnd()).size(), 252u);
}

TEST_F(Canvas, ModeTwoFillsTheShapeAndRestoresTheBrush) {
  canvas_.Tag = L"0,2";
  namespace gdi = platform::gdi;
  const platform::DeviceContext dc = canvas_.hdc();
  const platform::BrushHandle mine =
      gdi::CreateBrushIndirect({gdi::BrushStyle::Solid, platform::Rgb(1, 2, 3)});
  // A brush of the test's own is selected first, so that the end of the test can tell whether
  // drawing put it back.
  const platform::BrushHandle original = gdi::SelectObject(dc, mine);
  const int regionsBefore = testing_support::LiveRegions();
  const int brushesBefore = testing_support::LiveBrushes();

  double x = 0, y = 0;
  DrawRGNShape(1, canvas_, x, y, static_cast<double>(kRed));
  EXPECT_EQ(Surface(8, 8), kRed);
  EXPECT_EQ(Surface(0, 0), canvas_.BackColor());  // a corner is outside the shape
  // Only x moves on; y is still 0. The second shape joins the outline of the first, which is why
  // the region count below grows by one and not two.
  x = PixelToTwipX(16);
  DrawRGNShape(1, canvas_, x, y);  // no colour: the canvas's BackColor
  EXPECT_EQ(Surface(24, 8), canvas_.BackColor());

  EXPECT_EQ(testing_support::LiveRegions(), regionsBefore + 1);  // the gathered one
  EXPECT_EQ(testing_support::LiveBrushes(), brushesBefore);
  // SelectObject returns the brush selected until now. The same call puts the original back, so
  // that the test's brush is no longer in use when it is deleted.
  EXPECT_EQ(gdi::SelectObject(dc, original), mine) << "the canvas's brush is selected again";
  ApplyRGNCanvas(canvas_);
  gdi::DeleteObject(mine);
}

// The second apply finds a handle of 0, since the first one used up the outline, and takes the
// shape off the window.
TEST_F(Canvas, ApplyingNothingGivesBackTheFullRectangle) {
  Draw(1, 0, 0);
  ApplyRGNCanvas(canvas_);
  ASSERT_FALSE(WindowRegionPixels(canvas_.hwnd()).empty());
  ApplyRGNCanvas(canvas_);
  EXPECT_FALSE(testing_support::WindowHasShape(canvas_.hwnd()));
  EXPECT_EQ(canvas_.Tag, L"0,1");
}

// Applying resets the handle and copies the mode's text untouched; a draw parses the mode and
// writes it anew, so 01 becomes 1.
TEST_F(Canvas, TagKeepsItsModeText) {
  canvas_.Tag = L"0,01";
  ApplyRGNCanvas(canvas_);
  EXPECT_EQ(canvas_.Tag, L"0,01");  // copied as found
  Draw(1, 0, 0);
  EXPECT_EQ(platform::TextAfter(canvas_.Tag, L','), L"1");  // shortest form after a draw
}

// Whatever the mode's text, a draw reads it as a number and writes its shortest
// form back, whether or not the text was that form already. Only mode 1 leaves the
// picture showing: mode 2 covers it with the background colour, others paint none.
TEST_F(Canvas, ADrawWritesTheModesShortestText) {
  // The mode is read from its leading number: blanks before it and letters after it are skipped,
  // and no digits at all count as 0.
  const struct {
    const wchar_t* tag;
    const wchar_t* modeAfterDraw;
    bool showsPicture;
  } cases[] = {
      {L"0,1", L"1", true},         {L"0,2", L"2", false},       {L"0,01", L"1", true},
      {L"0, 1", L"1", true},        {L"0,1.0", L"1", true},     {L"0,1x", L"1", true},
      {L"0,0", L"0", false},        {L"0,", L"0", false},       {L"0,-1", L"-1", false},
      {L"0,10", L"10", false},      {L"0,2.5", L"2.5", false},  {L"0,123456789", L"123456789", false},
      {L"0,1234567890", L"1234567890", false},
  };
  for (const auto& c : cases) {
    canvas_.Tag = c.tag;
    // Wipes the previous case's pictures, so that a colour at (8, 8) can only come from the draw
    // below.
    canvas_.Cls();
    Draw(1, 0, 0);
    EXPECT_EQ(platform::TextAfter(canvas_.Tag, L','), c.modeAfterDraw) << platform::ToUtf8(c.tag);
    EXPECT_EQ(Surface(8, 8) != canvas_.BackColor(), c.showsPicture) << platform::ToUtf8(c.tag);
    Draw(2, 16, 0);  // the second draw reads the Tag as the first one wrote it
    EXPECT_EQ(platform::TextAfter(canvas_.Tag, L','), c.modeAfterDraw) << platform::ToUtf8(c.tag);
    ApplyRGNCanvas(canvas_);
    // Both shapes, 252 pixels each and side by side, are in the outline only if the handle
    // survived being written to the Tag and read back.
    EXPECT_EQ(WindowRegionPixels(canvas_.hwnd()).size(), 2u * 252u) << platform::ToUtf8(c.tag);
  }
}

// The Tag's numbers read back as they were written under a German locale too: a
// mode of 2.5 is neither 1 nor 2, so nothing is painted, however often it is read,
// and the handle gives the window every shape drawn.
TEST_F(Canvas, TagReadsBackTheSameUnderACommaLocale) {
  testing_support::CommaDecimalLocale locale;
  ASSERT_TRUE(locale.Active()) << testing_support::kCommaDecimalLocale << " is not installed";
  BeginRGNCanvas(canvas_, 2.5, 31 * PixelToTwipX(16), PixelToTwipY(56));
  // The comma separates handle and mode, so a mode written as 2,5 would be taken apart at the
  // wrong place.
  EXPECT_EQ(canvas_.Tag, L"0,2.5");
  Draw(1, 0, 0);
  Draw(2, 16, 0);
  EXPECT_EQ(platform::TextAfter(canvas_.Tag, L','), L"2.5");
  EXPECT_EQ(Surface(8, 8), canvas_.BackColor());
  EXPECT_EQ(Surface(24, 8), canvas_.BackColor());
  ApplyRGNCanvas(canvas_);
  EXPECT_EQ(WindowRegionPixels(canvas_.hwnd()).size(), 2u * 252u);
}

TEST_F(Canvas, RedrawsLeaveNoRegionBehind) {
  for (int i = 0; i < 3; ++i) {  // warm up pictures and surfaces
    Draw(0, 0, 0);
    ApplyRGNCanvas(canvas_);
  }
  // Taken after the warm-up, so that objects made once and kept do not look like leaks.
  const int before = testing_support::LiveRegionsAndBrushes();
  for (int redraw = 0; redraw < 50; ++redraw) {
    // With the panel below, each redraw makes 32 shapes. Over 50 redraws, a single handle lost per
    // shape would raise the count by 1600.
    for (int cell = 0; cell < 31; ++cell) Draw(1 + cell % 7, 16 * cell, 40);
    Draw(0, 0, 0);
    ApplyRGNCanvas(canvas_);
  }
  EXPECT_EQ(testing_support::LiveRegionsAndBrushes(), before);
}
