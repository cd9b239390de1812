// Long play without wear: a shown game plays many ticks with seeded random keys and
// real mouse messages, checking its state and what the screen shows of it at every
// tick, and its regions, brushes and memory at the end. TOVREL_SOAK_TICKS sets the length (100000 for the full run),
// TOVREL_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "game/Form1.h"
#include "game/Module1.h"
#include "platform/User.h"
#include "tests/GameFixture.h"
#include "tests/StripOnScreen.h"

using Module1::EnemyRow;
using Module1::PlayerRow;
using testing_support::ProgramEnded;
using testing_support::ScriptedPlatform;
namespace vk = platform::user::VirtualKey;

namespace {

unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

// What must hold after every tick; empty when it does.
std::string BrokenInvariant(const Form1& game) {
  for (int i = 0; i < Module1::kRowSize; ++i) {
    const float player = PlayerRow[i], enemy = EnemyRow[i];
    const bool playerOk = player == 0 || player == 1 || player == 2 || player == 3 || player == 7;
    const bool enemyOk = enemy == 0 || enemy == 1 || enemy == 2 || enemy == 3;
    if (!playerOk || !enemyOk || (i > Module1::kLastCell && (player != 0 || enemy != 0))) {
      return "cell " + std::to_string(i) + " holds " + std::to_string(player) + " / " +
             std::to_string(enemy);
    }
  }
  if (game.StepPeriod < 10 || game.StepPeriod > 30) {
    return "StepPeriod " + std::to_string(game.StepPeriod);
  }
  const std::wstring& mode = game.PlayMode;
  if (mode != L"" && mode != L"add" && mode != L"move" && mode != L"wt") return "bad PlayMode";
  return "";
}

class Soak : public testing_support::GameTest {
 protected:
  Form1& NewGame() {
    Form1& game = StartGame();
    game.Timer1.SetEnabled(false);  // ticks are driven here
    game.Show();
    game.PlayMode = L"";
    script_.foreground = game.hwnd();
    return game;
  }
};

}  // namespace

TEST_F(Soak, LongPlayKeepsStateInRangeAndLeavesNothingBehind) {
  const unsigned long ticks = EnvNumber("TOVREL_SOAK_TICKS", 5000);
  const unsigned long seed = EnvNumber("TOVREL_SOAK_SEED", std::random_device{}());
  SCOPED_TRACE("TOVREL_SOAK_SEED=" + std::to_string(seed));
  std::printf("soak: %lu ticks, seed %lu\n", ticks, seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> percent(0, 99);
  script_.randoms.clear();

  Form1* game = &NewGame();
  testing_support::StripOnScreen screen(*game);
  const int regionsAtStart = testing_support::LiveRegions();
  const int brushesAtStart = testing_support::LiveBrushes();
  // The memory counted leaves out the caches whose size goes up and down with play
  // (the platform's remembered regions, this check's pictures of the label), and
  // what fills once is in by tick 1,000: the count at the end is compared with the
  // most seen from then to half-time. A leak grows beyond that.
  const auto countedMemory = [&screen] {
    screen.ForgetPaintedLabels();
    testing_support::ForgetPlatformCaches();
    return testing_support::PrivateMemoryBytes();
  };
  std::size_t privateAtTick1000 = 0, mostPrivateBeforeHalfTime = 0;
  unsigned long games = 1, levels = 0;

  const int arrows[] = {vk::Left, vk::Down, vk::Right, vk::Up};
  for (unsigned long tick = 1; tick <= ticks; ++tick) {
    // Keys held during this tick, and now and then a real press on the strip that
    // the tick's drawing dispatches.
    script_.keys.clear();
    script_.keyQueries.clear();  // the record would grow with every poll
    if (percent(random) < 15) script_.keys[arrows[percent(random) % 4]] = ScriptedPlatform::kDown;
    if (percent(random) < 8) script_.keys[vk::Space] = ScriptedPlatform::kDown;
    if (percent(random) < 5) {
      const bool row = percent(random) < 40;
      const int x = row ? percent(random) * 496 / 100 : percent(random) * 48 / 100;
      const int y = row ? 40 + percent(random) % 16 : percent(random) % 32;
      testing_support::PostPress(game->hwnd(), testing_support::Button::Left, x, y);
    }
    const std::int32_t levelBefore = game->Level;
    bool newGame = false;
    try {
      game->GameTick();
    } catch (const ProgramEnded&) {
      game = &NewGame();  // lost: the player starts again
      screen.Watch(*game);
      newGame = true;  // not drawn by a tick yet
      ++games;
    }
    if (game->Level != levelBefore && game->Level > 1) ++levels;
    script_.messages.clear();
    const std::string broken = BrokenInvariant(*game);
    ASSERT_EQ(broken, "") << "at tick " << tick;
    // Every tick's frame reaches the screen before the next tick.
    if (!newGame) {
      ASSERT_EQ(screen.MismatchOnceSettled(), "") << "at tick " << tick;
    }
    if (tick == 1000) privateAtTick1000 = countedMemory();
    if (tick >= 1000 && tick <= ticks / 2 && tick % 50 == 0) {
      mostPrivateBeforeHalfTime = std::max(mostPrivateBeforeHalfTime, countedMemory());
    }
  }

  const std::size_t privateAtEnd = countedMemory();
  std::printf("soak: %lu games, %lu levels won; private memory %zu bytes at tick 1000, at most "
              "%zu to half-time, %zu at the end\n",
              games, levels, privateAtTick1000, mostPrivateBeforeHalfTime, privateAtEnd);
  EXPECT_EQ(testing_support::LiveRegions(), regionsAtStart);
  EXPECT_EQ(testing_support::LiveBrushes(), brushesAtStart);
  if (ticks >= 2000) {
    // 0.6 %: one step of the Windows heap's commit (64 KB of about 11 MB) and many
    // times what the native count varies by from play to play (a kilobyte or so).
    EXPECT_LE(static_cast<double>(privateAtEnd), mostPrivateBeforeHalfTime * 1.006)
        << "most before half-time " << mostPrivateBeforeHalfTime;
  }
}
