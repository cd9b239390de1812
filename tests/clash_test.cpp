// The rule of a clash and the scoring.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "game/Form1.h"
#include "game/Module1.h"
#include "tests/GameFixture.h"

using Module1::EnemyRow;
using Module1::PlayerRow;

namespace {

// Each test starts a game, stops its timer and lays out the shared rows by hand, so the rows
// change only through the calls the test makes itself.
class Clash : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game_ = &StartGame();
    game_->Timer1.SetEnabled(false);
    ClearRows();
  }
  static void ClearRows() {
    // The rows are shared by the whole program rather than owned by the form, so both are emptied
    // over cells 0 to 30 before a test places its hands.
    for (int i = 0; i <= 30; ++i) PlayerRow[i] = EnemyRow[i] = 0;
  }
  static void Place(Module1::BoardRow& row, std::initializer_list<std::pair<int, float>> cells) {
    for (const auto& [cell, hand] : cells) row[cell] = hand;
  }
  Form1* game_ = nullptr;
};

}  // namespace

// Hand 1 beats 2, 2 beats 3 and 3 beats 1. The rows are cleared for each pair because a clash
// changes them. With the player in cell 9 and the enemy in 10, ClashCell must be the enemy's cell,
// 10.
TEST_F(Clash, OutcomeOfEveryPairOfHands) {
  const struct {
    float player, enemy, outcome;
  } cases[] = {{1, 1, Form1::kTie},        {1, 2, Form1::kPlayerWins}, {1, 3, Form1::kEnemyWins},
               {2, 1, Form1::kEnemyWins},  {2, 2, Form1::kTie},        {2, 3, Form1::kPlayerWins},
               {3, 1, Form1::kPlayerWins}, {3, 2, Form1::kEnemyWins},  {3, 3, Form1::kTie}};
  for (const auto& c : cases) {
    ClearRows();
    PlayerRow[9] = c.player;
    EnemyRow[10] = c.enemy;
    EXPECT_EQ(game_->ResolveClash(), c.outcome) << c.player << " vs " << c.enemy;
    EXPECT_EQ(game_->ClashCell, 10);
  }
}

// The nearest hands are in cells 2 and 4, so the empty cell 3 keeps them apart. ClashCell, Score
// and Combo start at values other than zero so that a stray reset would show.
TEST_F(Clash, NoContactChangesNothing) {
  Place(PlayerRow, {{1, 1}, {2, 2}});
  Place(EnemyRow, {{4, 3}, {5, 1}});
  game_->ClashCell = 17;
  game_->Score = 40;
  game_->Combo = 2;
  const auto players = PlayerRow;
  const auto enemies = EnemyRow;
  EXPECT_EQ(game_->ResolveClash(), Form1::kNoClash);
  EXPECT_EQ(PlayerRow, players);
  EXPECT_EQ(EnemyRow, enemies);
  EXPECT_EQ(game_->ClashCell, 17);
  EXPECT_EQ(game_->Score, 40);
  EXPECT_EQ(game_->Combo, 2);
}

TEST_F(Clash, OnlyTheHighestContactIsPlayed) {
  // After an insertion pushed the queue into the enemies: contacts at 3 and at 6.
  Place(PlayerRow, {{2, 1}, {5, 1}});
  Place(EnemyRow, {{3, 2}, {6, 2}});
  // Both pairs would be wins for the player, 1 against 2, so the outcome alone cannot tell which
  // was played; ClashCell and the untouched lower pair do.
  EXPECT_EQ(game_->ResolveClash(), Form1::kPlayerWins);
  EXPECT_EQ(game_->ClashCell, 6);
  EXPECT_EQ(EnemyRow[3], 2);
  EXPECT_EQ(PlayerRow[2], 1);
}

// Hand 2 in cell 6 meets hand 2 in cell 7. The player's hands in cells 1 and 2 go too, although a
// gap separates them from the contact.
TEST_F(Clash, TieEmptiesTheWholeQueueAndKeepsTheEnemy) {
  Place(PlayerRow, {{1, 3}, {2, 1}, {5, 2}, {6, 2}});
  Place(EnemyRow, {{7, 2}, {8, 1}});
  game_->Score = 10;
  game_->Combo = 1;
  EXPECT_EQ(game_->ResolveClash(), Form1::kTie);
  for (int i = 0; i <= 30; ++i) EXPECT_EQ(PlayerRow[i], 0) << i;
  EXPECT_EQ(EnemyRow[7], 2);
  EXPECT_EQ(game_->Score, 10);
  EXPECT_EQ(game_->Combo, 1);
  game_->DrawBoard();
  EXPECT_EQ(Module1::ViewRow[6], 0) << "a tie shows no burst";
}

// Hand 3 in cell 2 loses to hand 2 in cell 3. The player's cells below the clash are copied over
// the enemy's, zeros included, while the winning enemy in cell 3 stays.
TEST_F(Clash, EnemyWinCapturesTheQueueCellByCell) {
  Place(PlayerRow, {{1, 1}, {2, 3}});
  Place(EnemyRow, {{0, 2}, {3, 2}});  // the empty player cell 0 empties enemy cell 0
  EXPECT_EQ(game_->ResolveClash(), Form1::kEnemyWins);
  EXPECT_EQ(EnemyRow[0], 0);
  EXPECT_EQ(EnemyRow[1], 1);
  EXPECT_EQ(EnemyRow[2], 3);
  EXPECT_EQ(EnemyRow[3], 2);
  for (int i = 0; i <= 30; ++i) EXPECT_EQ(PlayerRow[i], 0) << i;
  EXPECT_EQ(game_->Score, 0);
}

TEST_F(Clash, WinsScoreTenTimesTheStreakAndLeaveTwoBursts) {
  Place(PlayerRow, {{3, 1}, {4, 1}});
  Place(EnemyRow, {{5, 2}, {6, 2}});
  EXPECT_EQ(game_->ResolveClash(), Form1::kPlayerWins);
  EXPECT_EQ(game_->Combo, 1);
  EXPECT_EQ(game_->Score, 10);
  EXPECT_EQ(PlayerRow[4], 7);
  EXPECT_EQ(PlayerRow[5], 7);
  EXPECT_EQ(EnemyRow[5], 0);

  // Once drawn, the next hand (cell 3) is two cells short of the next enemy (6).
  game_->DrawBoard();
  // Before the drawing, cell 5 held a burst right beside the enemy in cell 6, so DrawBoard has to
  // run before the next clash is tried.
  EXPECT_EQ(game_->ResolveClash(), Form1::kNoClash);
  for (int move = 0; move < 2; ++move) {
    // Runs from the top cell down so that each value is read before it is overwritten; two moves
    // bring the hand from cell 3 to cell 5.
    for (int i = 30; i >= 1; --i) PlayerRow[i] = PlayerRow[i - 1];
    PlayerRow[0] = 0;
  }
  EXPECT_EQ(game_->ResolveClash(), Form1::kPlayerWins);
  EXPECT_EQ(game_->Combo, 2);
  // The second win in a row adds 2 times 10 to the earlier 10, giving 30.
  EXPECT_EQ(game_->Score, 30);
}
