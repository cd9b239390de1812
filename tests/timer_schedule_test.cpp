// When a periodic timer's next event is due, on both systems' terms: on the schedule
// that its first event set, whatever the loop's lateness in waking, and never so soon
// after a late event that two events run back to back.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/Timer.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using platform::NextPeriodicDue;

constexpr microseconds kInterval = milliseconds(50);

TEST(TimerSchedule, NextEventIsDueOnTheScheduleAndNeverRightAfterALateOne) {
  const microseconds due = milliseconds(1000);
  const struct {
    const char* name;
    microseconds now;
    microseconds next;
  } cases[] = {
      {"on time", milliseconds(1000), milliseconds(1050)},
      {"woken 0.4 ms late: the delay does not stretch the period", microseconds(1000400),
       milliseconds(1050)},
      {"late by 40 ms: the next is still the shortest delay ahead", milliseconds(1040),
       milliseconds(1050)},
      {"late by 41 ms: the next would follow within 9 ms, so it is dropped",
       milliseconds(1041), milliseconds(1100)},
      {"late by one interval and a bit", milliseconds(1051), milliseconds(1100)},
      {"after a stall of 5 s: one event, then the schedule, no burst", milliseconds(6000),
       milliseconds(6050)},
      {"after a stall that ends just before a due time", milliseconds(6045),
       milliseconds(6100)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextPeriodicDue(due, c.now, kInterval).count(), c.next.count()) << c.name;
  }
}

// However late an event runs, the next one is on the schedule, at least the shortest
// delay ahead, and no more than one interval beyond that: missed events are dropped,
// never made up.
TEST(TimerSchedule, NoLatenessMakesABurstOrLeavesTheSchedule) {
  const microseconds due = milliseconds(1000);
  for (microseconds late{0}; late <= milliseconds(400); late += microseconds(250)) {
    const microseconds now = due + late;
    const microseconds next = NextPeriodicDue(due, now, kInterval);
    EXPECT_EQ((next - due) % kInterval, microseconds(0)) << late.count() << " µs late";
    EXPECT_GE(next - now, platform::kShortestTimerDelay) << late.count() << " µs late";
    EXPECT_LE(next - now, kInterval + platform::kShortestTimerDelay) << late.count() << " µs late";
  }
}

// A loop that always wakes 0.4 ms late keeps the timer's rhythm: 600 events later the
// timer is due exactly 600 intervals after its first event, not 600 × 0.4 ms later.
TEST(TimerSchedule, AConstantWakeUpDelayKeepsTheRhythm) {
  const microseconds first = milliseconds(1000);
  microseconds due = first;
  for (int event = 0; event < 600; ++event) {
    due = NextPeriodicDue(due, due + microseconds(400), kInterval);
  }
  EXPECT_EQ(due.count(), (first + 600 * kInterval).count());
}

}  // namespace
