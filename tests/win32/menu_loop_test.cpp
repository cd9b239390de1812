// While the popup menu is open, its own loop reads the keyboard: events serviced
// meanwhile, as a tick does, must leave the keys in the thread's queue for it. This
// reads the Windows message queue itself.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include "game/Form1.h"
#include "platform/App.h"
#include "tests/GameFixture.h"

namespace {

// From inside the open menu's loop: a key is pressed, then events are serviced as a
// tick does; notes whether the key is still queued for the menu, then closes it.
bool g_keyLeftForMenu = false;
void CALLBACK PressKeyServiceEventsThenCloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  testing_support::PressKey(VK_DOWN);
  platform::App::DoEvents();
  MSG message;
  g_keyLeftForMenu = ::PeekMessageW(&message, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) != 0;
  ::EndMenu();
}

class MenuLoop : public testing_support::GameTest {};

}  // namespace

TEST_F(MenuLoop, EventsServicedWhileTheMenuIsOpenLeaveItsKeys) {
  Form1& game = StartGame();
  game.Timer1.SetEnabled(false);
  game.Show();
  g_keyLeftForMenu = false;
  ::SetTimer(nullptr, 0, 200, &PressKeyServiceEventsThenCloseMenu);
  game.Form_MouseDown(platform::MouseButton::Right, 0, 300, 300);
  EXPECT_TRUE(g_keyLeftForMenu);
}
