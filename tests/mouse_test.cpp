// Mouse input on the strip: the press table, the start label and the popup menu.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/Form1.h"
#include "platform/App.h"
#include "platform/Script.h"
#include "platform/Text.h"
#include "tests/GameFixture.h"

namespace {

class Mouse : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game_ = &StartGame();
    game_->Timer1.SetEnabled(false);
  }
  // A real press (and release) at a pixel of the strip, through its window.
  void Press(int x, int y, testing_support::Button button = testing_support::Button::Left) {
    testing_support::PostPress(game_->hwnd(), button, x, y);
    platform::App::DoEvents();
  }
  Form1* game_ = nullptr;
};

// Closes the popup menu from inside its own modal loop and notes whether it was up.
bool g_menuSeen = false;
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND menu = ::FindWindowW(L"#32768", nullptr);
  g_menuSeen = menu != nullptr && ::IsWindowVisible(menu);
  ::EndMenu();
}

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

}  // namespace

// While the popup menu is open, its loop reads the keyboard: a tick that services
// events meanwhile leaves the keys queued for it.
TEST_F(Mouse, EventsServicedWhileTheMenuIsOpenLeaveItsKeys) {
  game_->Show();
  g_keyLeftForMenu = false;
  ::SetTimer(nullptr, 0, 200, &PressKeyServiceEventsThenCloseMenu);
  game_->Form_MouseDown(platform::MouseButton::Right, 0, 300, 300);
  EXPECT_TRUE(g_keyLeftForMenu);
}

TEST_F(Mouse, PressesTurnIntoRequestsForTheNextTick) {
  const int left = platform::MouseButton::Left;
  const int middle = platform::MouseButton::Middle;
  const struct {
    const wchar_t* modeBefore;
    int button;
    float x, y;
    const wchar_t* modeAfter;
    float hand;
  } cases[] = {
      {L"", left, 0, 0, L"add", 1},
      {L"", left, 239, 300, L"add", 1},
      {L"", left, 240, 300, L"add", 2},
      {L"", left, 479, 300, L"add", 2},
      {L"", left, 480, 300, L"add", 3},
      {L"", left, 719, 200, L"add", 3},   // the panel's third column
      {L"", left, 600, 539.9f, L"add", 3},
      {L"", left, 600, 540, L"move", 9},  // exactly at the row threshold
      {L"", left, 7000, 700, L"move", 9},
      {L"wt", left, 300, 300, L"wt", 9},
      {L"add", left, 300, 300, L"add", 9},
      {L"move", left, 300, 300, L"move", 9},
      {L"", middle, 300, 300, L"", 9},
  };
  for (const auto& c : cases) {
    game_->PlayMode = c.modeBefore;
    game_->ChosenHand = 9;
    game_->Form_MouseDown(c.button, 0, c.x, c.y);
    EXPECT_EQ(game_->PlayMode, c.modeAfter) << c.x << "," << c.y;
    EXPECT_EQ(game_->ChosenHand, c.hand) << c.x << "," << c.y;
    EXPECT_EQ(game_->KeyCooldown, 0) << "a mouse-chosen hand starts no cooldown";
  }
}

TEST_F(Mouse, RightButtonOpensTheMenuInEveryMode) {
  for (const wchar_t* mode : {L"wt", L"", L"add", L"move"}) {
    game_->PlayMode = mode;
    game_->ChosenHand = 2;
    g_menuSeen = false;
    ::SetTimer(nullptr, 0, 200, &CloseMenu);
    game_->Form_MouseDown(platform::MouseButton::Right, 0, 300, 300);
    EXPECT_TRUE(g_menuSeen) << "mode '" << platform::ToUtf8(mode) << "'";
    EXPECT_EQ(game_->PlayMode, mode);
    EXPECT_EQ(game_->ChosenHand, 2);
  }
}

TEST_F(Mouse, WindowMessagesReachTheHandlers) {
  game_->PlayMode = L"";
  Press(40, 20);  // the paper button
  EXPECT_EQ(game_->PlayMode, L"add");
  EXPECT_EQ(game_->ChosenHand, 3);
  game_->PlayMode = L"";
  Press(16 * 27 + 5, 45);  // a drawn enemy cell
  EXPECT_EQ(game_->PlayMode, L"move");
}

TEST_F(Mouse, StartLabelStartsTheGameOnceAndNeverChoosesAHand) {
  game_->ChosenHand = 0;
  Press(10, 8);  // over "Click!"
  EXPECT_EQ(game_->PlayMode, L"");
  EXPECT_EQ(game_->ChosenHand, 0) << "the press never reached the form's handler";
  EXPECT_TRUE(game_->Timer1.Enabled());

  game_->PlayMode = L"move";
  Press(10, 8);
  EXPECT_EQ(game_->PlayMode, L"move");
  EXPECT_EQ(game_->ChosenHand, 0);
}

// A press of another button over the label goes to no handler: no menu opens there,
// while the same press on a hand button opens it. Real messages, in every mode.
TEST_F(Mouse, OtherButtonsOverTheLabelReachNoHandler) {
  using testing_support::Button;
  const struct {
    testing_support::Button button;
    int x, y;
    bool menu;
  } cases[] = {
      {Button::Right, 10, 8, false},   // over "Click!" / the score
      {Button::Right, 4, 4, false},    // the label's top-left pixel
      {Button::Middle, 10, 8, false},
      {Button::Right, 20, 20, true},   // the scissors button
      {Button::Right, 2, 2, true},     // the score panel outside the label
  };
  for (const wchar_t* mode : {L"wt", L"", L"add", L"move"}) {
    for (const auto& c : cases) {
      game_->PlayMode = mode;
      game_->ChosenHand = 2;
      g_menuSeen = false;
      const UINT_PTR closer = ::SetTimer(nullptr, 0, 200, &CloseMenu);
      Press(c.x, c.y, c.button);
      if (!g_menuSeen) ::KillTimer(nullptr, closer);
      EXPECT_EQ(g_menuSeen, c.menu) << "mode '" << platform::ToUtf8(mode) << "' at " << c.x << ","
                                    << c.y;
      EXPECT_EQ(game_->PlayMode, mode);
      EXPECT_EQ(game_->ChosenHand, 2);
    }
  }
}
