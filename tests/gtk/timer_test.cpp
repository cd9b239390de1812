// The Linux platform's timers on a real form, driven by the real main loop: the
// events a timer raises while it is on, switched off and on during its own event as
// the game's tick does, switched off for good there, or from outside, destroyed in
// its own event, and waking a main loop that waits for nothing else.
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

// A main loop that waits in the poll until it is asked to quit, as the program's own
// and a message box's do, given up after 2 s.
class WaitingLoop {
 public:
  WaitingLoop() : loop_(g_main_loop_new(nullptr, FALSE)) {}
  ~WaitingLoop() { g_main_loop_unref(loop_); }
  WaitingLoop(const WaitingLoop&) = delete;
  WaitingLoop& operator=(const WaitingLoop&) = delete;

  // False when it was given up.
  bool Run() {
    const guint guard = g_timeout_add(2000, &GiveUp, this);
    g_main_loop_run(loop_);
    if (!givenUp_) g_source_remove(guard);
    return !givenUp_;
  }
  void Quit() { g_main_loop_quit(loop_); }

 private:
  static gboolean GiveUp(gpointer self) {
    auto* waiting = static_cast<WaitingLoop*>(self);
    waiting->givenUp_ = true;
    waiting->Quit();
    return G_SOURCE_REMOVE;
  }

  GMainLoop* loop_;
  bool givenUp_ = false;
};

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

// Nothing but the timer wakes a loop that waits: its events come all the same, and
// none before it is due (the third no sooner than three intervals after the start),
// whether the timer was on before the loop began to wait, was switched on by
// another event while it waited, or the loop waits inside the timer's own event.
TEST_F(TimerOnForm, ALoopThatWaitsIsWokenForItsEventsWhenTheyAreDue) {
  enum class Start { BeforeTheLoop, FromAnotherEvent, NestedInItsEvent };
  for (const Start start : {Start::BeforeTheLoop, Start::FromAnotherEvent, Start::NestedInItsEvent}) {
    const int kind = static_cast<int>(start);
    WaitingLoop loop;
    WaitingLoop* nestedLoop = nullptr;
    bool nestedWoken = true;
    MakeTimer([&] {
      if (events == 1 && start == Start::NestedInItsEvent) {
        WaitingLoop nested;
        nestedLoop = &nested;
        nestedWoken = nested.Run();
        nestedLoop = nullptr;
        loop.Quit();
      } else if (events == 3) {
        (nestedLoop != nullptr ? nestedLoop : &loop)->Quit();
      }
    });
    events = 0;
    const auto began = std::chrono::steady_clock::now();
    if (start == Start::FromAnotherEvent) {
      g_timeout_add(20, [](gpointer t) {
        static_cast<platform::Timer*>(t)->SetEnabled(true);
        return G_SOURCE_REMOVE;
      }, timer.get());
    } else {
      timer->SetEnabled(true);
    }
    EXPECT_TRUE(loop.Run() && nestedWoken) << kind << ": still waiting after 2 s";
    EXPECT_GE(std::chrono::steady_clock::now() - began, milliseconds(150)) << kind;
    EXPECT_EQ(events, 3) << kind;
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
