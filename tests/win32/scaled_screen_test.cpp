// The real Tovrel.exe on a screen of the Wine prefix's density (test.sh runs these at
// 96, 144 and 192 dots per inch, and at 192 on a screen too narrow for a strip at
// twice its size): the strip is its 1× layout at the whole-number scale
// k = max(1, min(⌊dpi / 96⌋, ⌊work area's width / 496⌋)), every picture pixel a
// k × k block, its shape the 1× outline enlarged, its label lettered at k × 96 dots
// per inch, and real clicks land where the buttons are painted.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "rgn/frm_RGN_Picture.h"
#include "rgn/mod_RGN_Data.h"
#include "rgn/mod_RGN_Proc.h"
#include "rgn/mod_RGN_Steps.h"
#include "tests/TestSupport.h"
#include "tests/win32/GameProcess.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

// k: the screen's dots per inch (an inch is 1440 twips) in whole steps of 96, but no
// more than lets the strip's 496 layout pixels fit across the work area.
int WholeScale() {
  const ScreenRect workArea = WorkArea();
  return std::max(1, std::min(DialogScreenPixels(1440) / 96,
                              (workArea.right - workArea.left) / 496));
}

// The strip as the screen shows it, read once, at screen coordinates.
class ScreenImage {
 public:
  explicit ScreenImage(HWND strip)
      : shown_(ShownOnScreen(platform::win32::ToHandle<platform::WindowHandle>(strip))) {
    ::GetWindowRect(strip, &area_);
  }
  // A pixel at screen coordinates; 0xFFFFFFFF, no colour, outside the strip.
  COLORREF At(int x, int y) const {
    const int left = x - area_.left, top = y - area_.top;
    return shown_.Holds(left, top) ? shown_.At(left, top) : 0xFFFFFFFFu;
  }

 private:
  ShownImage shown_;
  RECT area_{};
};

// A shape of the catalogue at a layout pixel, as its 1× pixels.
PixelSet ShapeAt(int shape, int x, int y) {
  mod_RGN_Data::EnsureRGNData();
  const platform::RegionHandle region = mod_RGN_Proc::CreateRGNShape(shape, 15.0 * x, 15.0 * y);
  PixelSet pixels = RegionPixels(region);
  ::DeleteObject(platform::win32::ToHrgn(region));
  return pixels;
}

PixelSet Enlarged(const PixelSet& pixels, int k) {
  PixelSet enlarged;
  for (const auto& [x, y] : pixels) {
    for (int dy = 0; dy < k; ++dy) {
      for (int dx = 0; dx < k; ++dx) enlarged.insert({x * k + dx, y * k + dy});
    }
  }
  return enlarged;
}

// The pixels of picture's shape at layout pixel (x, y) that the screen does not show
// as k × k blocks of the picture's own colour, leaving out the pixels in `skip`.
int WrongBlocks(const ScreenImage& screen, const RECT& strip, int k, int picture, int x, int y,
                const PixelSet& skip = {}) {
  const auto& source = frm_RGN_Picture::Instance().pPicture(picture);
  int wrong = 0;
  for (const auto& [px, py] : ShapeAt(picture, 0, 0)) {
    if (skip.count({x + px, y + py}) != 0) continue;
    const COLORREF colour = PixelAt(source, px, py);
    bool same = true;
    for (int dy = 0; dy < k; ++dy) {
      for (int dx = 0; dx < k; ++dx) {
        same = same && screen.At(strip.left + (x + px) * k + dx, strip.top + (y + py) * k + dy) ==
                           colour;
      }
    }
    if (!same) ++wrong;
  }
  return wrong;
}

// The enemy picture (4..6) that board cell `cell` shows, 0 for none.
int EnemyInCell(const ScreenImage& screen, const RECT& strip, int k, int cell) {
  for (int picture = 1; picture <= 6; ++picture) {
    if (WrongBlocks(screen, strip, k, picture, 16 * cell, 40) == 0) return picture;
  }
  return 0;
}

// The label's box over the score panel in layout pixels: 4, 4 and 855 × 135 twips.
constexpr RECT kLabelBox{4, 4, 4 + 57, 4 + 9};

// The columns and rows that the white caption inks, in screen pixels of the strip.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};
Ink CaptionInk(const ScreenImage& screen, const RECT& strip, int k) {
  Ink ink;
  for (int y = kLabelBox.top * k; y < kLabelBox.bottom * k; ++y) {
    for (int x = kLabelBox.left * k; x < 47 * k; ++x) {
      if (screen.At(strip.left + x, strip.top + y) != kWhite) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  return ink;
}

// What GDI inks for the caption in the label's font at dpi, in a box of the label's
// size at that density: the reference for lettering at k × 96 dots per inch.
Ink CaptionInkAt(int dpi, int k) {
  const int width = kLabelBox.right * k, height = kLabelBox.bottom * k;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  HFONT font = ::CreateFontW(-static_cast<int>(std::lround(8.25 * dpi / 72.0)), 0, 0, 0, FW_BOLD,
                             FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                             L"ＭＳ ゴシック");
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  const RECT all{0, 0, width, height};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kWhite);
  const RECT box{kLabelBox.left * k, kLabelBox.top * k, width, height};
  ::ExtTextOutW(dc, box.left, box.top, ETO_CLIPPED, &box, L"Click!", 6, nullptr);
  Ink ink;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < std::min(width, 47 * k); ++x) {
      if (::GetPixel(dc, x, y) != kWhite) continue;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return ink;
}

// True when some k × k block of the label's box, on the grid of the layout pixels,
// holds more than one colour: the caption is lettered at the screen's pixels, not
// enlarged from a 1× drawing.
bool CaptionFinerThanLayoutPixels(const ScreenImage& screen, const RECT& strip, int k) {
  for (int y = kLabelBox.top; y < kLabelBox.bottom; ++y) {
    for (int x = kLabelBox.left; x < 47; ++x) {
      const COLORREF first = screen.At(strip.left + x * k, strip.top + y * k);
      for (int dy = 0; dy < k; ++dy) {
        for (int dx = 0; dx < k; ++dx) {
          if (screen.At(strip.left + x * k + dx, strip.top + y * k + dy) != first) return true;
        }
      }
    }
  }
  return false;
}

std::wstring At(int x, int y) { return std::to_wstring(x) + L" " + std::to_wstring(y); }

}  // namespace

TEST(ScaledScreen, StripIsItsLayoutAtTheWholeScale) {
  const int dpi = DialogScreenPixels(1440);  // an inch of twips
  const int k = WholeScale();
  std::printf("%d dots per inch: scale %d\n", dpi, k);
  TempFolder folder(L"scaled");
  GameProcess game(folder.Path());
  HWND strip = game.WaitForStrip();
  ASSERT_NE(strip, nullptr) << "no shaped game window appeared";

  RECT window{}, workArea{};
  ::GetWindowRect(strip, &window);
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  EXPECT_EQ(window.left, 0);
  EXPECT_EQ(window.right - window.left, 496 * k);
  EXPECT_EQ(window.bottom - window.top, 56 * k);
  EXPECT_EQ(window.bottom, workArea.bottom / k * k) << "docked on the work area's bottom";

  // The outline at start: the panel, the three buttons and the five enemy hands.
  PixelSet outline = ShapeAt(0, 0, 0);
  for (int button = 1; button <= 3; ++button) outline.merge(ShapeAt(button, 16 * (button - 1), 16));
  for (int cell = 26; cell <= 30; ++cell) outline.merge(ShapeAt(4, 16 * cell, 40));
  ASSERT_EQ(outline.size(), 2780u);
  const PixelSet shape = WindowRegionPixels(platform::win32::ToHandle<platform::WindowHandle>(strip));
  EXPECT_EQ(shape.size(), 2780u * k * k);
  EXPECT_TRUE(shape == Enlarged(outline, k)) << "the shape is the 1× outline enlarged";

  const ScreenImage screen(strip);
  PixelSet underLabel;
  for (int y = kLabelBox.top; y < kLabelBox.bottom; ++y) {
    for (int x = kLabelBox.left; x < kLabelBox.right; ++x) underLabel.insert({x, y});
  }
  EXPECT_EQ(WrongBlocks(screen, window, k, 0, 0, 0, underLabel), 0) << "the score panel";
  for (int button = 1; button <= 3; ++button) {
    EXPECT_EQ(WrongBlocks(screen, window, k, button, 16 * (button - 1), 16), 0)
        << "button " << button;
  }
  for (int cell = 26; cell <= 30; ++cell) {
    EXPECT_GE(EnemyInCell(screen, window, k, cell), 4) << "cell " << cell << " shows no enemy hand";
  }

  const Ink shown = CaptionInk(screen, window, k);
  const Ink expected = CaptionInkAt(96 * k, k);
  std::printf("caption ink %d x %d, lettered at %d dots per inch %d x %d\n", shown.Width(),
              shown.Height(), 96 * k, expected.Width(), expected.Height());
  EXPECT_EQ(shown.Width(), expected.Width()) << "\"Click!\" lettered at k × 96 dots per inch";
  EXPECT_EQ(shown.Height(), expected.Height());
  if (k > 1) {
    EXPECT_TRUE(CaptionFinerThanLayoutPixels(screen, window, k)) << "the caption is not enlarged";
  }
}

// Each press goes to the last screen pixel of the layout pixel it aims at, the one
// that a mapping rounding the wrong way would give to the next layout pixel.
TEST(ScaledScreen, ClicksAndRightPressesLandWhereTheButtonsArePainted) {
  const int k = WholeScale();
  TempFolder folder(L"scaled_clicks");
  GameProcess game(folder.Path());
  HWND strip = game.WaitForStrip();
  ASSERT_NE(strip, nullptr) << "no shaped game window appeared";
  RECT window{};
  ::GetWindowRect(strip, &window);
  const auto onStrip = [&](int x, int y) {
    return At(window.left + x * k + k - 1, window.top + y * k + k - 1);
  };

  Xdotool(L"mousemove " + onStrip(20, 8) + L" click 1");  // "Click!"
  Pause(200ms);
  // A press that the tick dispatches while it draws an empty row is cancelled by
  // that tick, as the game intends; a player presses again.
  int shown = 0;
  for (int press = 0; press < 3 && shown != 1; ++press) {
    Xdotool(L"mousemove " + onStrip(15, 31 - 1) + L" click 1");  // the rock button's edge
    Pause(300ms);
    shown = EnemyInCell(ScreenImage(strip), window, k, 1);
  }
  EXPECT_EQ(shown, 1) << "rock is queued at cell 1";

  Xdotool(L"mousemove " + onStrip(47, 24) + L" click 3");  // the paper button's right edge
  Pause(500ms);
  HWND menu = ::FindWindowW(L"#32768", nullptr);
  ASSERT_NE(menu, nullptr) << "no popup menu";
  EXPECT_TRUE(::IsWindowVisible(menu));
  Xdotool(L"mousemove " + onStrip(16 * 28 + 8, 48) + L" key Escape");
  Pause(500ms);
  EXPECT_FALSE(::IsWindowVisible(menu));
  EXPECT_TRUE(game.Running());
}
