// What the strip asks of the Windows window manager: a change of the work area
// docks it again at the area's left and bottom edges; a timer switched off and on in
// its own event, timers side by side in the main loop, and timers in the loops of
// menus, boxes, modal forms and moves.
// These read Windows state (messages of the real window).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/Native.h"

#include "game/Form1.h"
#include "game/Module1.h"
#include "platform/App.h"
#include "platform/Handlers.h"
#include "platform/MsgBox.h"
#include "platform/Script.h"
#include "platform/Timer.h"
#include "tests/CanvasForm.h"
#include "tests/GameFixture.h"
#include "tests/TestSupport.h"

namespace {

class WindowDocking : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game_ = &StartGame();
    game_->Show();
    game_->Timer1.SetEnabled(false);
    game_->PlayMode = L"";
    window_ = platform::win32::ToHwnd(game_->hwnd());
  }
  Form1* game_ = nullptr;
  HWND window_ = nullptr;
};

class LoopsOfTheSystem : public WindowDocking {};

}  // namespace

TEST_F(WindowDocking, TheStripDocksAgainWhenTheWorkAreaChanges) {
  RECT original{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &original, 0);
  const auto rows = Module1::EnemyRow;
  game_->Score = 70;
  const struct {
    int leftInset;    // a taskbar or dock of this width along the left edge
    int bottomInset;  // a taskbar of this height at the bottom of the screen
  } cases[] = {{0, 40}, {0, 120}, {60, 0}, {60, 40}, {0, 0}};
  for (const auto& c : cases) {
    RECT area = original;
    area.left = c.leftInset;
    area.bottom = ::GetSystemMetrics(SM_CYSCREEN) - c.bottomInset;
    ASSERT_TRUE(::SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0));
    ::SendMessageW(window_, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    RECT strip{};
    ::GetWindowRect(window_, &strip);
    EXPECT_EQ(strip.bottom, area.bottom) << c.leftInset << ", " << c.bottomInset;
    EXPECT_EQ(strip.left, c.leftInset) << c.leftInset << ", " << c.bottomInset;
    EXPECT_EQ(strip.right - strip.left, 496);
    EXPECT_EQ(strip.bottom - strip.top, 56);
  }
  // A change of the screen docks the strip too.
  RECT aside = original;
  aside.left = 60;
  ASSERT_TRUE(::SystemParametersInfoW(SPI_SETWORKAREA, 0, &aside, 0));
  ::SendMessageW(window_, WM_DISPLAYCHANGE, 32, 0);
  RECT strip{};
  ::GetWindowRect(window_, &strip);
  EXPECT_EQ(strip.left, 60);
  EXPECT_EQ(strip.bottom, original.bottom);
  ::SystemParametersInfoW(SPI_SETWORKAREA, 0, &original, 0);
  ::SendMessageW(window_, WM_DISPLAYCHANGE, 32, 0);
  ::GetWindowRect(window_, &strip);
  EXPECT_EQ(strip.left, original.left);
  EXPECT_EQ(strip.bottom, original.bottom);
  EXPECT_EQ(Module1::EnemyRow, rows) << "docking leaves the game alone";
  EXPECT_EQ(game_->Score, 70);
  EXPECT_EQ(game_->PlayMode, L"");
}

namespace {

int g_timerMessages = 0;
WNDPROC g_timerOriginal = nullptr;

LRESULT CALLBACK CountingTimers(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) ++g_timerMessages;
  return ::CallWindowProcW(g_timerOriginal, hwnd, message, wParam, lParam);
}

}  // namespace

// The window's timer keeps running while a timer is switched off and on within its
// own event, so what the event leaves must still hold: no event runs while the
// timer is off, not even when the event services messages for several intervals;
// once it stays off, its window gets no timer messages; switched on again, the
// events go on.
TEST(TimerEvent, OffDuringItsOwnEventHoldsTheNextEventsBack) {
  using namespace std::chrono_literals;
  const struct {
    const char* what;
    std::chrono::milliseconds servicedInFirstEvent;
    bool onAgain;
  } cases[] = {
      {"off for good", 0ms, false},
      {"off for good after servicing events", 250ms, false},
      {"off and on again", 0ms, true},
      {"off and on again after servicing events", 250ms, true},
  };
  for (const auto& c : cases) {
    testing_support::CanvasForm form;
    int events = 0, running = 0, mostRunning = 0;
    platform::Timer* timer = nullptr;
    platform::Timer ticking(form, 50, [&] {
      ++events;
      mostRunning = std::max(mostRunning, ++running);
      timer->SetEnabled(false);
      if (events == 1 && c.servicedInFirstEvent > 0ms) {
        testing_support::PumpMessagesFor(c.servicedInFirstEvent);
      }
      if (c.onAgain) timer->SetEnabled(true);
      --running;
    });
    timer = &ticking;
    HWND window = platform::win32::ToHwnd(form.hwnd());
    g_timerOriginal = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingTimers)));
    ticking.SetEnabled(true);
    ASSERT_TRUE(testing_support::PumpMessagesUntil([&] { return events > 0 && running == 0; }, 2s))
        << c.what;
    g_timerMessages = 0;
    testing_support::PumpMessagesFor(400ms);
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_timerOriginal));
    EXPECT_EQ(mostRunning, 1) << c.what << ": an event ran inside another";
    EXPECT_EQ(ticking.Enabled(), c.onAgain) << c.what;
    if (c.onAgain) {
      EXPECT_GE(events, 3) << c.what << ": the events stopped";
    } else {
      EXPECT_EQ(events, 1) << c.what << ": an event ran while the timer was off";
      EXPECT_EQ(g_timerMessages, 0) << c.what << ": the window's timer still runs";
    }
  }
}

// The program's main loop waits for the earliest of the armed timers and runs every
// timer's events on that timer's own schedule, also when the earliest changes from
// one timer to another at every turn, and between two timers of one interval out of
// step. Each case runs the main loop for a second, which a thread timer ends: each
// timer gets most of its turns and none more, no two events closer than the
// shortest delay, and its events come at its own due times, not at another's.
TEST(TimersInTheMainLoop, EachTicksOnItsOwnScheduleWhileTheEarliestChanges) {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  constexpr auto kRun = 1000ms;
  struct Armed {
    milliseconds interval;
    milliseconds armedAfter;  // after the timer before it
  };
  const struct {
    const char* what;
    std::vector<Armed> timers;
  } cases[] = {
      {"one timer", {{50ms, 0ms}}},
      {"two timers, the earliest changing between them", {{30ms, 0ms}, {70ms, 0ms}}},
      {"two timers of one interval, half an interval apart", {{50ms, 0ms}, {50ms, 25ms}}},
  };
  // One form for all cases: the last form's unloading would end the next main loop.
  // Loaded first, so that each timer's schedule begins where it is switched on.
  testing_support::CanvasForm form;
  form.Load();
  for (const auto& c : cases) {
    struct Ticks {
      Clock::time_point armed{};
      int events = 0;
      Clock::time_point last{};
      Clock::duration closest = Clock::duration::max();
      std::vector<Clock::duration> lateness;  // after a due time of its own schedule
    };
    std::vector<Ticks> ticks(c.timers.size());
    std::vector<std::unique_ptr<platform::Timer>> timers;
    for (std::size_t i = 0; i < c.timers.size(); ++i) {
      const milliseconds interval = c.timers[i].interval;
      timers.push_back(std::make_unique<platform::Timer>(
          form, static_cast<int>(interval.count()), [&ticks, i, interval] {
            Ticks& t = ticks[i];
            const Clock::time_point now = Clock::now();
            if (t.events++ > 0) t.closest = std::min(t.closest, now - t.last);
            t.last = now;
            t.lateness.push_back((now - t.armed) % interval);
          }));
    }
    testing_support::LoopTimer end(kRun, [](int) { ::PostQuitMessage(0); });
    for (std::size_t i = 0; i < timers.size(); ++i) {
      std::this_thread::sleep_for(c.timers[i].armedAfter);
      ticks[i].armed = Clock::now();
      timers[i]->SetEnabled(true);
    }
    platform::App::Run();
    end.Stop();
    for (std::size_t i = 0; i < c.timers.size(); ++i) {
      Ticks& t = ticks[i];
      const int turns = static_cast<int>(kRun / c.timers[i].interval);
      const std::string which = std::string(c.what) + ", timer " + std::to_string(i + 1);
      EXPECT_GE(t.events, turns * 6 / 10) << which;
      EXPECT_LE(t.events, turns + 1) << which;
      EXPECT_GE(t.closest, platform::kShortestTimerDelay - 1ms) << which;
      if (t.lateness.empty()) continue;
      std::nth_element(t.lateness.begin(), t.lateness.begin() + t.lateness.size() / 2,
                       t.lateness.end());
      EXPECT_LT(t.lateness[t.lateness.size() / 2], 8ms) << which << ": the median event's lateness";
    }
  }
}

// The program's own loops keep the timers' time; a loop that the system runs (the
// popup menu's, a message box's, the one that moves a window) and a modal form's
// loop must run the events too, as they run a WM_TIMER. Each case opens its loop and
// lets the timer's third event in it close the loop; a thread timer closes it after
// 3 s if the events do not come.
TEST_F(LoopsOfTheSystem, TimersTickInEveryLoopThatRuns) {
  using namespace std::chrono_literals;
  testing_support::CanvasForm modal;
  const struct {
    const char* what;
    std::function<void()> open;
    std::function<void()> close;
  } loops[] = {
      {"the popup menu",
       [this] { game_->Form_MouseDown(platform::MouseButton::Right, 0, 300, 300); },
       [] { testing_support::ClosePopupMenu(); }},
      {"a message box",
       [] {
         platform::script::SetMessageBoxes(nullptr);  // the system's own box
         platform::MsgBox(L"box");
       },
       [] { platform::EndNativeLoops(); }},
      {"a modal form", [&modal] { modal.ShowModal(); }, [&modal] { modal.Unload(); }},
      {"moving a window with the keyboard",
       [this] { ::SendMessageW(window_, WM_SYSCOMMAND, SC_MOVE, 0); },
       [this] { ::PostMessageW(window_, WM_KEYDOWN, VK_RETURN, 0); }},
  };
  for (const auto& loop : loops) {
    bool open = false;
    int eventsInLoop = 0;
    platform::Timer probe(*game_, 50, [&] {
      if (open && ++eventsInLoop == 3) loop.close();
    });
    testing_support::LoopTimer giveUp(3s, [&](int) { loop.close(); });
    probe.SetEnabled(true);
    open = true;
    loop.open();
    open = false;
    probe.SetEnabled(false);
    EXPECT_GE(eventsInLoop, 3) << loop.what << ": the timer did not tick in it";
  }
}
