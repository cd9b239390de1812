// A strip told by Windows that its monitor's density changed (WM_DPICHANGED, sent as
// Windows sends it when the strip's monitor changes or its setting does) takes the
// new whole-number scale, capped so that the strip fits the screen's width: size,
// shape, dock and pictures, and back again.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include <algorithm>
#include <chrono>

#include "game/Form1.h"
#include "tests/GameFixture.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;

class DpiChange : public testing_support::GameTest {};

constexpr platform::Color kTeal = platform::Rgb(0x00, 0x80, 0x80);

}  // namespace

TEST_F(DpiChange, TheStripTakesTheNewWholeScaleAndGoesBack) {
  Form1& game = StartGame();
  game.Timer1.SetEnabled(false);
  game.Show();
  HWND window = platform::win32::ToHwnd(game.hwnd());
  HDC screen = ::GetDC(nullptr);
  const int systemDpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);

  // Three times the density asks for a scale of 3, which a screen narrower than
  // three strips (1488 pixels) cannot hold: the strip takes the largest that fits.
  const testing_support::ScreenRect workArea = testing_support::WorkArea();
  const int widestFitting = (workArea.right - workArea.left) / 496;
  for (const int dpi : {2 * systemDpi, 3 * systemDpi / 2, 3 * systemDpi, systemDpi}) {
    SCOPED_TRACE(dpi);
    const int k = std::max(1, std::min(dpi / 96, widestFitting));
    RECT suggested{};
    ::GetWindowRect(window, &suggested);
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                   reinterpret_cast<LPARAM>(&suggested));
    const testing_support::ScreenRect rect = testing_support::WindowRect(game.hwnd());
    EXPECT_EQ(rect.right - rect.left, 496 * k);
    EXPECT_EQ(rect.bottom - rect.top, 56 * k);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, testing_support::WorkArea().bottom / k * k) << "docked again";
    EXPECT_EQ(game.Width(), 7440) << "the layout keeps its twips";
    EXPECT_EQ(testing_support::WindowRegionPixels(game.hwnd()).size(), 2780u * k * k);
    // The score panel's field at (44, 13), all of its k × k block.
    const auto fieldShown = [&] {
      for (int dy = 0; dy < k; ++dy) {
        for (int dx = 0; dx < k; ++dx) {
          if (testing_support::ShownPixel(game.hwnd(), 44 * k + dx, 13 * k + dy) != kTeal) {
            return false;
          }
        }
      }
      return true;
    };
    EXPECT_TRUE(testing_support::PumpMessagesUntil(fieldShown, 3s)) << "the panel at the scale";
  }
}
