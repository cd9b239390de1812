// The Windows styles that keep the game window out of the taskbar.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include "game/Form1.h"
#include "tests/GameFixture.h"

namespace {
class WindowStyle : public testing_support::GameTest {};
}  // namespace

TEST_F(WindowStyle, TheStripIsAToolWindowWithoutTaskbarButton) {
  Form1& game = StartGame();
  HWND window = platform::win32::ToHwnd(game.hwnd());
  EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
}
