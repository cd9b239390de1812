// Mouse input on the strip: the press table, the start label and the popup menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/Form1.h"
#include "platform/App.h"
#include "platform/Script.h"
#include "platform/Text.h"
#include "platform/User.h"
#include "tests/GameFixture.h"

namespace {

class Mouse : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game_ = &StartGame();
    game_->Timer1.SetEnabled(false);
    // The mouse presses shown windows only (GTK drops input for a hidden one).
    game_->Show();
  }
  // A real press (and release) at a pixel of the strip, through its window.
  void Press(int x, int y, testing_support::Button button = testing_support::Button::Left) {
    testing_support::PostPress(game_->hwnd(), button, x, y);
    platform::App::DoEvents();
  }
  Form1* game_ = nullptr;
};

// Closes the popup menu from inside its own loop once the menu is shown, and notes
// whether it was. A menu that is not shown after a few seconds is closed all the
// same, so that a fault shows as a failure rather than a test that never ends.
class MenuCloser {
 public:
  MenuCloser()
      : timer_(kPoll, [this](int tick) {
          seen_ = testing_support::PopupMenuShown();
          if (!seen_ && tick < kGiveUpTicks) return;
          timer_.Stop();
          testing_support::ClosePopupMenu();
        }) {}
  bool Seen() const { return seen_; }

 private:
  static constexpr std::chrono::milliseconds kPoll{10};
  static constexpr int kGiveUpTicks = 500;
  bool seen_ = false;
  testing_support::LoopTimer timer_;
};

}  // namespace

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
    MenuCloser closer;
    game_->Form_MouseDown(platform::MouseButton::Right, 0, 300, 300);
    EXPECT_TRUE(closer.Seen()) << "mode '" << platform::ToUtf8(mode) << "'";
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
      MenuCloser closer;
      Press(c.x, c.y, c.button);
      EXPECT_EQ(closer.Seen(), c.menu) << "mode '" << platform::ToUtf8(mode) << "' at " << c.x << ","
                                    << c.y;
      EXPECT_EQ(game_->PlayMode, mode);
      EXPECT_EQ(game_->ChosenHand, 2);
    }
  }
}

// "終了" chosen with the keyboard in the menu that a real press opened: the end of
// the program comes back to whoever serviced the press, and afterwards the program's
// event servicing hands input to the windows again (no menu is counted as open).
TEST_F(Mouse, TheEndChosenInTheMenuReachesTheCallerAndInputFlowsAfterwards) {
  game_->PlayMode = L"";
  bool typed = false;
  testing_support::LoopTimer chooser(std::chrono::milliseconds(10), [&typed](int) {
    if (typed || !testing_support::PopupMenuShown()) return;
    typed = true;
    namespace vk = platform::user::VirtualKey;
    for (int key : {vk::Down, vk::Down, vk::Down, testing_support::Key::Return}) {
      testing_support::PressKey(key);
    }
  });
  EXPECT_THROW(Press(20, 20, testing_support::Button::Right), testing_support::ProgramEnded);
  chooser.Stop();
  EXPECT_TRUE(typed) << "the menu was never shown";
  EXPECT_EQ(script_.ends, 1);
  EXPECT_FALSE(testing_support::PopupMenuShown());

  Press(40, 20);  // the paper button
  EXPECT_EQ(game_->PlayMode, L"add") << "the press was held back after the end";
  EXPECT_EQ(game_->ChosenHand, 3);
}
