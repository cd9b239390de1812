// Mouse input on the strip: the press table, the start label and the popup menu.
#include <gtest/gtest.h>

#include <windows.h>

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

// Only the left button clicks the label. Presses of the other buttons over it reach
// no handler: they neither start the game nor open the popup menu.
TEST_F(Mouse, OtherButtonsOverTheStartLabelReachNoHandler) {
  using namespace std::chrono_literals;
  using testing_support::Button;
  for (const Button button : {Button::Right, Button::Middle}) {
    for (const std::wstring_view mode : {PlayModes::Waiting, PlayModes::Running}) {
      game_->PlayMode = mode;
      g_menuSeen = false;
      ::SetTimer(nullptr, 0, 200, &CloseMenu);
      Press(10, 8, button);  // over "Click!"
      testing_support::PumpMessagesFor(300ms);  // the menu's timer runs out either way
      const char* which = button == Button::Right ? "right" : "middle";
      EXPECT_FALSE(g_menuSeen) << which << " button";
      EXPECT_EQ(game_->PlayMode, mode) << which << " button";
    }
  }
}

// "Click!" enables Timer1 while it already runs, and that changes nothing: the
// events keep their 50 ms rhythm. Restarted by the click, the interval would begin
// again there, and the first tick would come a whole interval after the click.
TEST_F(Mouse, StartLabelKeepsTheTimersRhythm) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  constexpr auto kClickAfter = 35ms;  // into the interval that follows a waiting event
  // Every waiting event reads the space bar: the reads mark when the events run.
  Clock::time_point lastEvent;
  std::vector<long long> gaps;  // from the last waiting event to the first tick, ms
  for (int attempt = 0; attempt < 5; ++attempt) {
    Form1& game = StartGame();
    lastEvent = {};
    platform::script::SetKeyStates([&](int) -> std::int16_t {
      lastEvent = Clock::now();
      return 0;
    });
    ASSERT_TRUE(testing_support::PumpMessagesUntil([&] { return lastEvent != Clock::time_point{}; },
                                                   2s));
    const Clock::time_point event = lastEvent;
    testing_support::PumpMessagesUntil([&] { return Clock::now() - event >= kClickAfter; }, 1s);
    if (lastEvent != event) continue;  // the next event came first; try again
    Press(10, 8);                      // "Click!"
    if (lastEvent != event || game.PlayMode != PlayModes::Running) continue;
    ASSERT_TRUE(testing_support::PumpMessagesUntil(
        [&] { return game.Label1.Caption() != L"Click!"; }, 2s));
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - event);
    gaps.push_back(gap.count());
    if (gap < 75ms) break;
  }
  ASSERT_FALSE(gaps.empty()) << "no click landed between two waiting events";
  EXPECT_LT(*std::min_element(gaps.begin(), gaps.end()), 75)
      << "ms from the last waiting event to the first tick; a restarted interval makes it "
         "at least "
      << (kClickAfter + 50ms).count();
}
