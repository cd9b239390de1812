// Keyboard polling with scripted key states.
#include <gtest/gtest.h>

#include <vector>

#include "platform/User.h"
#include "rgn/mod_RGN_Proc.h"
#include "tests/TestSupport.h"

using mod_RGN_Proc::ArrowDirection;
using mod_RGN_Proc::SpaceKeyDown;
using testing_support::ScriptedPlatform;
namespace vk = platform::user::VirtualKey;

// The expected values are keypad digits, 0 for no arrow. The table also pins opposite arrows: left
// wins over right (4) and down over up (2), so all four held together give 1, the down-left
// diagonal.
TEST(ArrowDirection, AnswersLikeANumericKeypad) {
  const std::int16_t down = ScriptedPlatform::kDown;
  const std::int16_t since = ScriptedPlatform::kPressedSince;
  const struct {
    std::vector<std::pair<int, std::int16_t>> keys;
    int direction;
  } cases[] = {
      {{}, 0},
      {{{vk::Up, down}}, 8},
      {{{vk::Right, down}}, 6},
      {{{vk::Down, down}}, 2},
      {{{vk::Left, since}}, 4},
      {{{vk::Up, down}, {vk::Right, down}}, 9},
      {{{vk::Up, down}, {vk::Left, down}}, 7},
      {{{vk::Down, down}, {vk::Right, down}}, 3},
      {{{vk::Down, down}, {vk::Left, down}}, 1},
      {{{vk::Left, down}, {vk::Right, down}}, 4},
      {{{vk::Up, down}, {vk::Down, down}}, 2},
      {{{vk::Up, down}, {vk::Down, down}, {vk::Right, down}}, 3},
      {{{vk::Up, down}, {vk::Down, down}, {vk::Right, down}, {vk::Left, down}}, 1},
      // A diagonal needs the two states to share a bit: pressed-since and down-now
      // do not, so the single right arrow wins.
      {{{vk::Up, since}, {vk::Right, down}}, 6},
      {{{vk::Up, since | down}, {vk::Left, since}}, 7},
  };
  for (const auto& c : cases) {
    // A fresh script for each case, so that keys set by one row are not still down in the next.
    ScriptedPlatform script;
    for (const auto& [key, state] : c.keys) script.keys[key] = state;
    EXPECT_EQ(ArrowDirection(), c.direction) << "case with " << c.keys.size() << " keys";
  }
}

// Four single reads, then the pairs up-right, up-left, down-right and down-left, then the four
// singles again: 4 + 8 + 4 = 16. Caching or reordering reads fails here even when the direction
// stays right.
TEST(ArrowDirection, MakesItsSixteenQueriesInOrder) {
  ScriptedPlatform script;
  ArrowDirection();
  const std::vector<int> expected{vk::Up,   vk::Right, vk::Down, vk::Left, vk::Up,   vk::Right,
                                  vk::Up,   vk::Left,  vk::Down, vk::Right, vk::Down, vk::Left,
                                  vk::Up,   vk::Right, vk::Down, vk::Left};
  EXPECT_EQ(script.keyQueries, expected);
}

TEST(SpaceKeyDown, ReportsDownOrPressedSinceAndQueriesTwice) {
  ScriptedPlatform script;
  EXPECT_FALSE(SpaceKeyDown());
  script.keys[vk::Space] = ScriptedPlatform::kDown;
  EXPECT_TRUE(SpaceKeyDown());
  EXPECT_TRUE(SpaceKeyDown());  // held across two polls
  // Replaces the down state, so pressed-since alone has to count as down.
  script.keys[vk::Space] = ScriptedPlatform::kPressedSince;
  EXPECT_TRUE(SpaceKeyDown());
  // Four calls at two queries each make 8; stopping after a first query that already says down
  // would leave fewer.
  EXPECT_EQ(script.keyQueries, std::vector<int>(8, vk::Space));
}
