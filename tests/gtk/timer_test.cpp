// The Linux platform's timers on a real form, driven by the real main loop: the
// events a timer raises while it is on, switched off and on during its own event as
// the game's tick does, switched off for good there, or from outside, and destroyed
// in its own event.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/gtk/Loop.h"

namespace {

using std::chrono::milliseconds;

void PumpFor(milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    platform::App::DoEvents();
    g_usleep(1000);
  }
}

platform::FormDesign TimerFormDesign() {
  platform::FormDesign design;
  design.name = L"TimerTestForm";
  design.caption = L"TimerTestForm";
  design.clientWidth = 100 * platform::Screen::TwipsPerPixelX();
  design.clientHeight = 20 * platform::Screen::TwipsPerPixelY();
  return design;
}

class TimerOnForm : public ::testing::Test {
 protected:
  void SetUp() override { form.Load(); }

  // A 50 ms timer on the form whose event runs onEvent after counting itself.
  void MakeTimer(std::function<void()> onEvent) {
    timer = std::make_unique<platform::Timer>(form, 50, [this, onEvent] {
      ++events;
      if (onEvent) onEvent();
    });
  }

  platform::Form form{TimerFormDesign()};
  std::unique_ptr<platform::Timer> timer;
  int events = 0;
};

// Over 600 ms a 50 ms timer raises about a dozen events: more than one (a busy
// machine may hold a few back), and not one at every turn of the loop.
constexpr int kFewestIn600Ms = 3, kMostIn600Ms = 14;

TEST_F(TimerOnForm, AnEnabledTimerTicksAtItsInterval) {
  MakeTimer({});
  timer->SetEnabled(true);
  PumpFor(milliseconds(600));
  EXPECT_GE(events, kFewestIn600Ms);
  EXPECT_LE(events, kMostIn600Ms);
}

TEST_F(TimerOnForm, SwitchedOffAndOnInItsEventItGoesOnTicking) {
  MakeTimer([this] {
    timer->SetEnabled(false);
    timer->SetEnabled(true);
  });
  timer->SetEnabled(true);
  PumpFor(milliseconds(600));
  EXPECT_GE(events, kFewestIn600Ms);
  EXPECT_LE(events, kMostIn600Ms);
}

TEST_F(TimerOnForm, SwitchedOffInItsEventItStaysOffUntilSwitchedOn) {
  MakeTimer([this] { timer->SetEnabled(false); });
  timer->SetEnabled(true);
  PumpFor(milliseconds(300));
  EXPECT_EQ(events, 1);
  timer->SetEnabled(true);
  PumpFor(milliseconds(300));
  EXPECT_EQ(events, 2);
}

TEST_F(TimerOnForm, SwitchedOffFromOutsideItRaisesNoMoreEvents) {
  MakeTimer({});
  timer->SetEnabled(true);
  PumpFor(milliseconds(200));
  timer->SetEnabled(false);
  const int before = events;
  EXPECT_GE(before, 1);
  PumpFor(milliseconds(300));
  EXPECT_EQ(events, before);
}

// A loop nested in the event (as a message box runs one) raises the timer's events
// while the timer is on, as the window's timer does on Windows; switched off first,
// as the game's tick does, it raises none there, and goes on once the event has
// switched it on again.
TEST_F(TimerOnForm, ALoopNestedInItsEventRaisesItOnlyWhileItIsOn) {
  enum class First { Nothing, OffAndOn, Off };
  for (const First first : {First::Nothing, First::OffAndOn, First::Off}) {
    int eventsInNestedLoop = -1;
    MakeTimer([&] {
      if (eventsInNestedLoop != -1) return;  // an event raised in the nested loop
      if (first != First::Nothing) timer->SetEnabled(false);
      if (first == First::OffAndOn) timer->SetEnabled(true);
      const int before = events;
      eventsInNestedLoop = 0;
      PumpFor(milliseconds(300));
      eventsInNestedLoop = events - before;
      timer->SetEnabled(true);
    });
    events = 0;
    timer->SetEnabled(true);
    PumpFor(milliseconds(500));
    const int kind = static_cast<int>(first);
    if (first == First::Off) {
      EXPECT_EQ(eventsInNestedLoop, 0) << kind;
    } else {
      EXPECT_GE(eventsInNestedLoop, 2) << kind;
    }
    EXPECT_GE(events, eventsInNestedLoop + 2) << kind << ": events go on after the first";
    timer.reset();
  }
}

TEST_F(TimerOnForm, DestroyedInItsOwnEventItRaisesNoMoreEvents) {
  MakeTimer([this] { timer.reset(); });
  timer->SetEnabled(true);
  PumpFor(milliseconds(300));
  EXPECT_EQ(events, 1);
  EXPECT_EQ(timer, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests) && !platform::gtk::Start(&argc, &argv)) return 1;
  return RUN_ALL_TESTS();
}
