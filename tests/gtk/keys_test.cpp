// The key table that the game polls on Linux, filled from the keyboard's real
// events through the X server: a key pressed and let go while the strip has the
// keyboard reads as "pressed since the last look" once; a key held down reads as
// down; once the keyboard goes to another window, a key still held reads as up.
#include <gtest/gtest.h>

#include <chrono>

#include "game/Form1.h"
#include "platform/Script.h"
#include "platform/User.h"
#include "tests/CanvasForm.h"
#include "tests/GameFixture.h"
#include "tests/TestSupport.h"

#include <glib.h>

namespace {

using namespace std::chrono_literals;
using testing_support::ScriptedPlatform;
namespace VirtualKey = platform::user::VirtualKey;

constexpr std::int16_t kNothing = 0;

class KeyTable : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The real key table and the real keyboard focus, not the scripted ones.
    platform::script::SetKeyStates(nullptr);
    platform::script::SetForegroundWindow(nullptr);
    game_ = &StartGame();
    game_->Timer1.SetEnabled(false);  // the game's own looks would take the presses
    game_->Show();
    ASSERT_TRUE(HasTheKeyboard(game_->hwnd())) << "the strip never got the keyboard";
    Look(VirtualKey::Left);  // whatever earlier tests left behind
  }
  void TearDown() override {
    testing_support::KeyUp(VirtualKey::Left);
    GameTest::TearDown();
  }

  static bool HasTheKeyboard(platform::WindowHandle window) {
    testing_support::GiveInputTo(window);
    return testing_support::PumpMessagesUntil(
        [&] { return platform::user::GetForegroundWindow() == window; }, 3s);
  }

  // The X server has put the keys that XTest made into the queue once it answers
  // (PressKey waits for that); handling the queued work handles them.
  static void HandleQueuedKeys() { ASSERT_TRUE(testing_support::HandleQueuedWork()); }

  static std::int16_t Look(int key) { return platform::user::GetAsyncKeyState(key); }

  Form1* game_ = nullptr;
};

}  // namespace

TEST_F(KeyTable, APressReadsAsPressedSinceTheLastLookOnce) {
  testing_support::PressKey(VirtualKey::Left);
  HandleQueuedKeys();
  EXPECT_EQ(Look(VirtualKey::Left), ScriptedPlatform::kPressedSince);
  EXPECT_EQ(Look(VirtualKey::Left), kNothing) << "the look clears it";
  EXPECT_EQ(Look(VirtualKey::Right), kNothing) << "another key";
}

TEST_F(KeyTable, AHeldKeyReadsAsDownUntilTheKeyboardGoesElsewhere) {
  testing_support::KeyDown(VirtualKey::Left);
  HandleQueuedKeys();
  EXPECT_EQ(Look(VirtualKey::Left), ScriptedPlatform::kDown | ScriptedPlatform::kPressedSince);
  EXPECT_NE(Look(VirtualKey::Left) & ScriptedPlatform::kDown, 0) << "held, it stays down";

  testing_support::CanvasForm other;
  other.Show();
  ASSERT_TRUE(HasTheKeyboard(other.hwnd())) << "the other window never got the keyboard";
  EXPECT_EQ(Look(VirtualKey::Left) & ScriptedPlatform::kDown, 0)
      << "a key held while the keyboard went elsewhere still reads as down";
}
