// The real Tovrel.exe, started in a fresh folder and checked from outside.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include <cstdio>
#include <vector>

#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"
#include "rgn/mod_RGN_Proc.h"
#include "rgn/mod_RGN_Steps.h"
#include "tests/win32/GameProcess.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {
constexpr COLORREF kTeal = RGB(0x00, 0x80, 0x80);

// True when the 16 × 16 screen block at x, y shows the picture on its shape.
bool ScreenShowsPicture(int x, int y, int picture) {
  const auto& source = frm_RGN_Picture::Instance().pPicture(picture);
  mod_RGN_Data::EnsureRGNData();
  const platform::RegionHandle region = mod_RGN_Proc::CreateRGNShape(picture, 0, 0);
  const PixelSet shape = RegionPixels(region);
  ::DeleteObject(platform::win32::ToHrgn(region));
  for (const auto& [px, py] : shape) {
    if (ScreenPixel(x + px, y + py) != PixelAt(source, px, py)) return false;
  }
  return true;
}
// Checks that the strip is docked at the work area's left and bottom edges with its
// start-up outline, and returns where it is.
RECT ExpectDockedStrip(HWND strip) {
  RECT window{}, workArea{};
  ::GetWindowRect(strip, &window);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  EXPECT_EQ(window.left, workArea.left);
  EXPECT_EQ(window.right - window.left, 496);
  EXPECT_EQ(window.bottom, workArea.bottom);
  EXPECT_EQ(WindowRegionPixels(platform::win32::ToHandle<platform::WindowHandle>(strip)).size(), 2780u);
  return window;
}
}  // namespace

TEST(EndToEnd, StartsAsTheShapedStripAboveTheTaskbar) {
  TempFolder folder(L"e2e_テスト");
  GameProcess game(folder.Path());
  HWND strip = game.WaitForStrip();
  ASSERT_NE(strip, nullptr) << "no shaped game window appeared";

  const RECT window = ExpectDockedStrip(strip);
  EXPECT_EQ(window.bottom - window.top, 56);
  EXPECT_EQ(game.VisibleWindows().size(), 1u) << "only the strip is visible";

  // Outside the shapes the desktop shows through; inside, the pictures.
  const int top = window.top;
  const COLORREF desktop = ScreenPixel(700, top - 200);
  EXPECT_EQ(ScreenPixel(0, top), desktop);             // the panel's cut corner
  EXPECT_EQ(ScreenPixel(300, top + 8), desktop);       // right of the widgets
  EXPECT_EQ(ScreenPixel(100, top + 48), desktop);      // an empty cell
  EXPECT_EQ(ScreenPixel(44, top + 13), kTeal);         // the score panel's field
  for (int cell = 26; cell <= 30; ++cell) {
    const int x = 16 * cell, y = top + 40;
    EXPECT_TRUE(ScreenShowsPicture(x, y, 4) || ScreenShowsPicture(x, y, 5) ||
                ScreenShowsPicture(x, y, 6))
        << "cell " << cell << " shows no enemy hand";
  }
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"Tovrel.ini"));
}

// test.sh runs this once more on a screen smaller than the strip, on a larger one
// and under a window manager with panels along the left and bottom edges: the strip
// keeps its place at the work area's left edge above the taskbar, and plays.
TEST(EndToEnd, StripIsDockedAndPlaysOnAnyScreen) {
  TempFolder folder(L"e2e_screen");
  GameProcess game(folder.Path());
  HWND strip = game.WaitForStrip();
  ASSERT_NE(strip, nullptr) << "no shaped game window appeared";
  const RECT window = ExpectDockedStrip(strip);
  std::printf("screen %d x %d, strip at %ld, %ld\n", ::GetSystemMetrics(SM_CXSCREEN),
              ::GetSystemMetrics(SM_CYSCREEN), window.left, window.top);
  EXPECT_EQ(ScreenPixel(window.left + 44, window.top + 13), kTeal);

  const auto labelPixels = [&] {
    std::vector<COLORREF> pixels;
    for (int y = 4; y < 13; ++y) {
      for (int x = 4; x < 47; ++x) {
        pixels.push_back(ScreenPixel(window.left + x, window.top + y));
      }
    }
    return pixels;
  };
  const std::vector<COLORREF> before = labelPixels();
  Xdotool(L"mousemove " + std::to_wstring(window.left + 20) + L" " +
          std::to_wstring(window.top + 8) + L" click 1");  // "Click!"
  Pause(std::chrono::milliseconds(1500));
  EXPECT_TRUE(game.Running());
  EXPECT_NE(labelPixels(), before) << "the score replaced \"Click!\"";
}
