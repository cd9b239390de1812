// What the strip asks of the window system: a tick that changes nothing on the
// strip gives its window no new shape and nothing to paint; a tick that steps the
// enemy row gives it both, and shows the new hand; a tick that changes only the
// label's text gives it a repaint, keeps its shape and shows the new score.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "game/Form1.h"
#include "game/Module1.h"
#include "tests/GameFixture.h"
#include "tests/StripOnScreen.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using testing_support::WindowWorkCounter;

class WindowWork : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game_ = &StartGame();
    game_->Show();  // a hidden window is never painted
    game_->Timer1.SetEnabled(false);
    game_->PlayMode = L"";
    work_ = std::make_unique<WindowWorkCounter>(game_->hwnd());
    game_->GameTick();  // "Click!" gives way to the score
    ASSERT_TRUE(PaintedAndShaped(/*shapeToo=*/false)) << "the shown strip is never painted";
    work_->Settle();
  }
  void TearDown() override {
    work_.reset();
    GameTest::TearDown();
  }

  // Services events until the window has been painted (and given a new shape), or
  // a generous while has passed.
  bool PaintedAndShaped(bool shapeToo) {
    return testing_support::PumpMessagesUntil(
        [&] {
          const auto& so = work_->SoFar();
          return so.paints >= 1 && (!shapeToo || so.shapeChanges >= 1);
        },
        3s);
  }

  Form1* game_ = nullptr;
  std::unique_ptr<WindowWorkCounter> work_;
};

}  // namespace

// Settle lets everything that a tick asked for arrive by the order of events, so an
// idle tick's nothing is nothing that came too late to be seen.
TEST_F(WindowWork, AnIdleTickThatChangesNothingDoesNoWindowWork) {
  game_->StepCounter = 0;  // the enemies step only at the 30th idle tick
  game_->GameTick();
  const WindowWorkCounter::Counts idle = work_->Settle();
  EXPECT_EQ(idle.paints, 0);
  EXPECT_EQ(idle.shapeChanges, 0);
  EXPECT_EQ(testing_support::WindowRegionPixels(game_->hwnd()).size(), 2780u);

  game_->StepCounter = game_->StepPeriod - 1;  // this tick steps the enemy row
  script_.randoms = {0.5};
  game_->GameTick();
  EXPECT_TRUE(PaintedAndShaped(/*shapeToo=*/true))
      << "a sixth enemy hand widens the shape, and the changed strip is painted";
  const WindowWorkCounter::Counts step = work_->Settle();
  EXPECT_GE(step.paints, 1);
  EXPECT_GE(step.shapeChanges, 1);
  EXPECT_EQ(testing_support::WindowRegionPixels(game_->hwnd()).size(), 2780u + 252u);
  EXPECT_EQ(testing_support::StripOnScreen(*game_).MismatchOnceSettled(), "")
      << "the new hand is shown";

  game_->Score = 120;  // only the label's text changes
  game_->GameTick();
  EXPECT_TRUE(PaintedAndShaped(/*shapeToo=*/false)) << "the new score is painted";
  const WindowWorkCounter::Counts score = work_->Settle();
  EXPECT_GE(score.paints, 1);
  EXPECT_EQ(score.shapeChanges, 0) << "the same shape is not given again";
  EXPECT_EQ(testing_support::StripOnScreen(*game_).MismatchOnceSettled(), "")
      << "the new score is shown";
}

// Each tick's frame reaches the screen, also when a tick gives the window a new
// shape right after another one did: hands queued one after another, each pushing
// the ones before it right, and a score that changes with them.
TEST_F(WindowWork, EveryQueuedHandAndScoreReachesTheScreen) {
  testing_support::StripOnScreen screen(*game_);
  const struct {
    float hand;
    std::int32_t score;
  } steps[] = {{Module1::kPaper, 0}, {Module1::kScissors, 10}, {Module1::kRock, 30},
               {Module1::kPaper, 60}};
  for (const auto& step : steps) {
    game_->StepCounter = 0;  // no enemy step in between
    game_->PlayMode = PlayModes::Add;
    game_->ChosenHand = step.hand;
    game_->Score = step.score;
    game_->GameTick();
    EXPECT_EQ(screen.MismatchOnceSettled(), "") << "after queuing " << step.hand;
  }
}
