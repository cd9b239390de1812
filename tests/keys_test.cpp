// Keyboard polling with scripted key states.
#include <gtest/gtest.h>

#include <map>
#include <set>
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

// A key tapped between two polls, pressed and let go, is seen by the next poll
// alone, as the keyboard forgets a press once it has been asked; a held key is seen
// by every poll. Two taps make no diagonal: the first look at each uses it up.
TEST(ArrowDirection, ATapIsSeenByOnePollAndAHeldKeyByEvery) {
  const std::int16_t down = ScriptedPlatform::kDown;
  const struct {
    const char* what;
    std::set<int> tapped;
    std::map<int, std::int16_t> held;
    int first, second;
  } cases[] = {
      {"a tap of left", {vk::Left}, {}, 4, 0},
      {"left held", {}, {{vk::Left, down}}, 4, 4},
      {"taps of up and right", {vk::Up, vk::Right}, {}, 6, 0},
      {"up and right held", {}, {{vk::Up, down}, {vk::Right, down}}, 9, 9},
      {"a tap of up while right is held", {vk::Up}, {{vk::Right, down}}, 6, 6},
      {"a tap of every arrow", {vk::Up, vk::Right, vk::Down, vk::Left}, {}, 4, 0},
  };
  for (const auto& c : cases) {
    ScriptedPlatform script;
    script.pressedOnce = c.tapped;
    script.keys = c.held;
    EXPECT_EQ(ArrowDirection(), c.first) << c.what << ", first poll";
    EXPECT_EQ(ArrowDirection(), c.second) << c.what << ", second poll";
  }
}

TEST(SpaceKeyDown, ATapIsSeenByOnePollAndAHeldBarByEvery) {
  ScriptedPlatform script;
  EXPECT_FALSE(SpaceKeyDown());
  script.pressedOnce = {vk::Space};
  EXPECT_TRUE(SpaceKeyDown());
  EXPECT_FALSE(SpaceKeyDown());
  script.keys[vk::Space] = ScriptedPlatform::kDown;
  EXPECT_TRUE(SpaceKeyDown());
  EXPECT_TRUE(SpaceKeyDown());
}
