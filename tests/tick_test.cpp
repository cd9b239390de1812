// Sequences of ticks with scripted keys, foreground window and random numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/Form1.h"
#include "game/Module1.h"
#include "platform/Script.h"
#include "platform/User.h"
#include "tests/GameFixture.h"

using Module1::EnemyRow;
using Module1::PlayerRow;
using Module1::ViewRow;
using testing_support::ProgramEnded;
using testing_support::ReadFileBytes;
using testing_support::ScriptedPlatform;
namespace vk = platform::user::VirtualKey;

namespace {

// Runs single ticks by calling GameTick directly, so a test decides exactly how many ticks pass.
// Each test sets rows, mode and counters on the running game, ticks, and compares the state left
// behind. Keys, foreground window, random numbers and message boxes come from the script.
class Tick : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    game_ = &StartGame();
    // A tick runs inside the timer's event, with the timer off.
    game_->Timer1.SetEnabled(false);
    // The empty mode is the idle, running game. A new game waits in mode "wt" for its start, which
    // these tests skip.
    game_->PlayMode = L"";
    // Drops the record made so far, so that tests which check for unread keys see only the reads
    // of their own ticks.
    script_.keyQueries.clear();
  }
  // Empties both rows over cells 0 to 30. A tick that finds no enemy at all wins the level, so
  // tests that want to stay on the level put one enemy back, mostly far to the right.
  void ClearRows() {
    for (int i = 0; i <= 30; ++i) PlayerRow[i] = EnemyRow[i] = 0;
  }
  // Makes the strip the foreground window. Without this call a tick reads no keys, whatever
  // script_.keys holds.
  void Foreground() { script_.foreground = game_->hwnd(); }
  // Null until SetUp has started a game. The fixture only points at the game and never deletes it;
  // tests that start another one use the reference StartGame returns.
  Form1* game_ = nullptr;
};

}  // namespace

TEST_F(Tick, EnemiesStepLeftEveryStepPeriodIdleTicks) {
  const auto dealt = EnemyRow;
  for (int tick = 1; tick < 30; ++tick) game_->GameTick();
  EXPECT_EQ(EnemyRow, dealt) << "no step before the 30th idle tick";
  // The one random number the step needs, for the enemy that enters at cell 30: 0.99 gives hand 3,
  // the highest, while a draw of 0 gives hand 1.
  script_.randoms = {0.99};
  game_->GameTick();
  EXPECT_EQ(game_->StepCounter, 0);
  // After the step each cell holds what its right neighbour was dealt, for example cell 25 what
  // was dealt to cell 26. Cell 30 has no neighbour and gets the new enemy.
  for (int i = 25; i <= 29; ++i) EXPECT_EQ(EnemyRow[i], dealt[i + 1]) << i;
  EXPECT_EQ(EnemyRow[30], 3);
  EXPECT_EQ(game_->Label1.Caption(), L"000000");
}

TEST_F(Tick, StepsComeFasterEveryHundredIdleTicks) {
  // The period falls by 2 but never below 10: 12 becomes 10, and 11 also becomes 10 instead of 9.
  const struct {
    std::int32_t before, after;
  } cases[] = {{30, 28}, {13, 11}, {12, 10}, {11, 10}, {10, 10}};
  for (const auto& c : cases) {
    game_->StepPeriod = c.before;
    // Starting each case from 0 keeps the single tick far below even the shortest period of 10, so
    // no enemy step mixes into the result.
    game_->StepCounter = 0;
    // One idle tick away from the hundredth: the tick counts to 100, shortens the period and
    // starts again at 0.
    game_->SpeedCounter = 99;
    game_->GameTick();
    EXPECT_EQ(game_->SpeedCounter, 0);
    EXPECT_EQ(game_->StepPeriod, c.after) << c.before;
  }
}

TEST_F(Tick, EnemyStepWithAClashDoesNotMoveTheRow) {
  ClearRows();
  PlayerRow[5] = 1;
  EnemyRow[6] = 1;  // a tie at the enemy step
  // With the starting period of 30, the next idle tick is the one that steps. The tie costs the
  // player's hand in cell 5, and the enemy stays in cell 6 instead of moving up.
  game_->StepCounter = 29;
  game_->GameTick();
  EXPECT_EQ(EnemyRow[6], 1);
  EXPECT_EQ(EnemyRow[5], 0);
  EXPECT_EQ(PlayerRow[5], 0);
}

TEST_F(Tick, ChosenHandIsQueuedAtCellOneWhenThereIsRoom) {
  const struct {
    const char* what;
    float enemyAtCell0, playerAtCell1, enemyAtCell2;
    bool inserted;
  } cases[] = {
      {"free row", 0, 0, 0, true},
      {"cell 0 showed an enemy", 2, 0, 0, false},
      {"queue pushed into an enemy", 0, 1, 3, true},
  };
  // The mode returns to idle whether or not the hand got in, so a refused hand is lost and not
  // tried again. In the third case the new 2 takes cell 1 and pushes the 1 there into cell 2,
  // beside the enemy 3; both are still there after the tick, so the clash is not settled by the
  // insertion.
  for (const auto& c : cases) {
    ClearRows();
    EnemyRow[0] = c.enemyAtCell0;
    PlayerRow[1] = c.playerAtCell1;
    EnemyRow[2] = c.enemyAtCell2;
    // A far enemy that keeps the tick from finding a cleared row and dealing a new level over the
    // cells under test.
    EnemyRow[20] = 1;
    // Brings the drawn board in line with the rows just set, so that the tick does not start from
    // the picture of the previous case.
    game_->DrawBoard();
    game_->PlayMode = L"add";
    game_->ChosenHand = 2;
    game_->GameTick();
    EXPECT_EQ(game_->PlayMode, L"") << c.what;
    EXPECT_EQ(PlayerRow[1], c.inserted ? 2 : c.playerAtCell1) << c.what;
    if (c.inserted) {
      EXPECT_EQ(game_->PendingHand, 2) << c.what;
    }
    if (c.playerAtCell1 != 0) {
      EXPECT_EQ(PlayerRow[2], c.playerAtCell1) << "pushed onto the enemy's cell";
      EXPECT_EQ(EnemyRow[2], c.enemyAtCell2);
    }
  }
}

// The hand is not placed on the enemy's cell, and the same tick then loses. The score is 0, so the
// loss is the only message.
TEST_F(Tick, EnemyAtCellOneDropsTheHandAndLosesTheGame) {
  EnemyRow[1] = 3;
  game_->PlayMode = L"add";
  game_->ChosenHand = 1;
  EXPECT_THROW(game_->GameTick(), ProgramEnded);
  EXPECT_EQ(PlayerRow[1], 0);
  EXPECT_EQ(script_.messages, std::vector<std::wstring>{L"負け！"});
}

TEST_F(Tick, VolleyFliesOneCellPerTickAndEndsWhenNoHandIsLeft) {
  ClearRows();
  EnemyRow[30] = 2;
  PlayerRow[1] = 3;
  PlayerRow[2] = 1;
  game_->PlayMode = L"move";
  // Any value but 0 serves here: it has to survive a tick in which the volley meets no enemy, and
  // then drop to 0 when the volley ends.
  game_->Combo = 4;
  game_->GameTick();
  EXPECT_EQ(PlayerRow[2], 3);
  EXPECT_EQ(PlayerRow[3], 1);
  EXPECT_EQ(PlayerRow[1], 0);
  EXPECT_EQ(game_->PlayMode, L"move");
  EXPECT_EQ(game_->Combo, 4);

  // Fired with nothing on the row: the next tick goes back to idle.
  ClearRows();
  // Still needed on the otherwise empty row: without an enemy the tick would win the level as
  // well.
  EnemyRow[30] = 2;
  game_->GameTick();
  EXPECT_EQ(game_->PlayMode, L"");
  EXPECT_EQ(game_->Combo, 0);
}

// Arrows choose a hand and start the cooldown, the space bar fires. When both are down in one
// tick, the hand is still chosen and the cooldown set, but the mode ends as "move", so firing wins
// over adding. The up arrow has no effect of its own.
TEST_F(Tick, KeysChooseHandsAndFire) {
  const std::int16_t down = ScriptedPlatform::kDown;
  const struct {
    const char* what;
    int arrow;
    bool space;
    const wchar_t* mode;
    float hand;
    std::int32_t cooldown;
  } cases[] = {
      {"left arrow", vk::Left, false, L"add", 1, 5},
      {"down arrow", vk::Down, false, L"add", 2, 5},
      {"right arrow", vk::Right, false, L"add", 3, 5},
      {"up arrow", vk::Up, false, L"", 0, 0},
      {"up arrow and space", vk::Up, true, L"move", 0, 0},
      {"space and arrow in one tick", vk::Right, true, L"move", 3, 5},
      {"space alone", 0, true, L"move", 0, 0},
  };
  Foreground();
  for (const auto& c : cases) {
    ClearRows();
    EnemyRow[30] = 1;
    game_->PlayMode = L"";
    game_->ChosenHand = 0;
    // The cases run on one game, and the cooldown of 5 left by an arrow would keep the next case's
    // keys unread.
    game_->KeyCooldown = 0;
    script_.keys.clear();
    if (c.arrow != 0) script_.keys[c.arrow] = down;
    if (c.space) script_.keys[vk::Space] = down;
    game_->GameTick();
    EXPECT_EQ(game_->PlayMode, c.mode) << c.what;
    EXPECT_EQ(game_->ChosenHand, c.hand) << c.what;
    EXPECT_EQ(game_->KeyCooldown, c.cooldown) << c.what;
    EXPECT_EQ(PlayerRow[1], 0) << c.what << ": nothing is inserted in the same tick";
  }
}

// The cooldown falls by one a tick, and the tick that takes it from 1 to 0 still reads nothing.
// After 5, ticks 1 to 5 are silent and tick 6 is the first to ask for keys again.
TEST_F(Tick, KeyboardRestsFiveTicksAfterAnArrow) {
  Foreground();
  script_.keys[vk::Left] = ScriptedPlatform::kDown;
  game_->GameTick();
  ASSERT_EQ(game_->KeyCooldown, 5);
  script_.keys.clear();
  for (int tick = 1; tick <= 6; ++tick) {
    // Takes back the "add" that the arrow caused, so that each tick is idle and the cooldown alone
    // decides whether keys are read.
    game_->PlayMode = L"";
    script_.keyQueries.clear();
    game_->GameTick();
    EXPECT_EQ(script_.keyQueries.empty(), tick <= 5) << "tick " << tick;
  }
}

TEST_F(Tick, KeysDoNothingUnlessTheStripIsForegroundAndIdle) {
  script_.keys[vk::Left] = ScriptedPlatform::kDown;
  script_.keys[vk::Space] = ScriptedPlatform::kDown;
  game_->GameTick();  // another window has the input
  EXPECT_EQ(game_->PlayMode, L"");
  EXPECT_TRUE(script_.keyQueries.empty());

  Foreground();
  // Gives the volley a hand to carry. A volley with no hand on the row would end in this tick and
  // leave the game idle.
  PlayerRow[3] = 1;
  game_->PlayMode = L"move";  // a volley flies
  game_->GameTick();
  EXPECT_TRUE(script_.keyQueries.empty());
  EXPECT_EQ(game_->KeyCooldown, 0);
}

// The 1 flies from cell 3 to cell 4 and beats the 2 there, the last enemy. The new level wipes the
// remaining player hand but leaves the mode and StepCounter alone, so the volley goes on with
// nothing to carry and ends one tick later.
TEST_F(Tick, ClearedRowWinsTheLevelEvenWhileAVolleyFlies) {
  ClearRows();
  PlayerRow[3] = 1;
  PlayerRow[2] = 2;
  EnemyRow[4] = 2;
  game_->PlayMode = L"move";
  game_->Score = 0;
  game_->StepCounter = 7;
  // Seven draws for the seven enemies of level 2. Each 0 becomes hand 1, and they fill the right
  // end of the row: 31 cells less 7 makes cell 24 the first.
  script_.randoms = {0, 0, 0, 0, 0, 0, 0};
  game_->GameTick();

  EXPECT_EQ(script_.messages, (std::vector<std::wstring>{L"勝ち！", L"Level2"}));
  EXPECT_EQ(game_->Level, 2);
  EXPECT_EQ(game_->LevelPeriod, 29);
  EXPECT_EQ(game_->StepPeriod, 29);
  EXPECT_EQ(game_->EnemyCount, 7);
  EXPECT_EQ(game_->StepCounter, 7);
  EXPECT_EQ(game_->Score, 10);
  EXPECT_EQ(game_->PlayMode, L"move");
  for (int i = 0; i <= 30; ++i) {
    EXPECT_EQ(PlayerRow[i], 0) << i;
    EXPECT_EQ(EnemyRow[i], i >= 24 ? 1 : 0) << i;
  }
  game_->GameTick();
  EXPECT_EQ(game_->PlayMode, L"");
}

// The enemy count grows from 29 to 31, one for each of the cells 0 to 30. Enemies then stand at
// the player's end from the start, and the next tick is a loss.
TEST_F(Tick, WinningLevelThirteenDealsAFullRowThatLosesAtOnce) {
  game_->Level = 13;
  game_->LevelPeriod = 18;
  game_->EnemyCount = 29;
  ClearRows();
  PlayerRow[9] = 3;
  EnemyRow[10] = 1;
  game_->PlayMode = L"move";
  game_->GameTick();
  EXPECT_EQ(script_.messages, (std::vector<std::wstring>{L"勝ち！", L"Level14"}));
  EXPECT_EQ(game_->EnemyCount, 31);
  EXPECT_EQ(game_->StepPeriod, 17);
  EXPECT_THROW(game_->GameTick(), ProgramEnded);
  // Stops the test before the index below can run past the end. The exact count stays open because
  // a new best score may add a message after the loss.
  ASSERT_GE(script_.messages.size(), 3u);
  EXPECT_EQ(script_.messages[2], L"負け！");
}

// The score has to beat what the file holds at the moment of the loss, not only what was read at
// the start: 300 beats the 100 read first but not the 400 stored since, so nothing is announced
// and 400 stays. An equal score is no new best, and a score of 0 creates no file.
TEST_F(Tick, LossShowsItsMessagesStoresANewBestAndEnds) {
  // "meanwhile": what another copy of the game stored after this one had started.
  const struct {
    const char* storedAtStart;  // nullptr: no file
    const char* storedMeanwhile;
    std::int32_t score;
    std::vector<std::wstring> messages;
    const char* fileAfter;  // nullptr: no file
  } cases[] = {
      {nullptr, nullptr, 0, {L"負け！"}, nullptr},
      {nullptr, nullptr, 50, {L"負け！", L"ハイスコア登録！（50）"}, "50"},
      {"100", nullptr, 100, {L"負け！"}, "100"},
      {"100", nullptr, 1230, {L"負け！", L"ハイスコア登録！（1230）"}, "1230"},
      {nullptr, "400", 50, {L"負け！"}, "400"},
      {nullptr, "400", 400, {L"負け！"}, "400"},
      {"100", "400", 300, {L"負け！"}, "400"},
      {nullptr, "400", 500, {L"負け！", L"ハイスコア登録！（500）"}, "500"},
  };
  for (const auto& c : cases) {
    // Removes what the previous case stored, since a null storedAtStart stands for a game that
    // starts without a file.
    std::filesystem::remove(SettingsFile());
    Form1& game = StartGame(c.storedAtStart);
    game.Timer1.SetEnabled(false);
    if (c.storedMeanwhile != nullptr) {
      testing_support::WriteFileBytes(
          SettingsFile(), std::string("[DATA]\r\nHIGHSCORE=") + c.storedMeanwhile + "\r\n");
    }
    // What the file holds while each box is open: a registration is announced only
    // once it has happened.
    std::vector<std::wstring> messages;
    // Runs parallel to messages: entry 1 is the file as it was while the second box, the
    // announcement, was open.
    std::vector<std::string> filesDuringBoxes;
    platform::script::SetMessageBoxes([&](const std::wstring& text) {
      messages.push_back(text);
      filesDuringBoxes.push_back(ReadFileBytes(SettingsFile()));
    });
    game.PlayMode = PlayModes::Running;
    game.Score = c.score;
    // With an enemy in cell 1 the next idle tick loses, without playing up to it.
    EnemyRow[1] = Module1::kScissors;
    EXPECT_THROW(game.GameTick(), ProgramEnded) << c.score;
    EXPECT_EQ(messages, c.messages) << c.score;
    if (c.fileAfter == nullptr) {
      EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << c.score;
      continue;
    }
    const std::string stored = std::string("HIGHSCORE=") + c.fileAfter;
    EXPECT_NE(ReadFileBytes(SettingsFile()).find(stored), std::string::npos) << c.score;
    if (messages.size() == 2) {
      EXPECT_NE(filesDuringBoxes[1].find(stored), std::string::npos)
          << c.score << ": announced before it was stored";
    }
  }
}

// A best that could not be stored is not announced as registered: the loss, then
// why it was not stored and where, then the end.
TEST_F(Tick, BestScoreThatCannotBeStoredIsReportedNotAnnounced) {
  // A folder in the settings file's place: no write can succeed there.
  std::filesystem::create_directory(SettingsFile());
  game_->Score = 70;
  EnemyRow[1] = 2;
  EXPECT_THROW(game_->GameTick(), ProgramEnded);
  // The folder has to go before the test ends, or it would block the settings file of later tests.
  // It is empty, so a plain remove is enough.
  std::filesystem::remove(SettingsFile());
  EXPECT_EQ(script_.ends, 1);
  EXPECT_EQ(script_.messages,
            (std::vector<std::wstring>{
                L"負け！", L"ハイスコアを保存できませんでした。\n保存先: " + SettingsFile().wstring()}));
}

TEST_F(Tick, TimerStartsTheGameOnTheSpaceBarInTheForeground) {
  game_->PlayMode = L"wt";
  script_.keys[vk::Space] = ScriptedPlatform::kDown;
  game_->Timer1_Timer();
  EXPECT_EQ(game_->PlayMode, L"wt") << "another window has the input";
  // SetUp had turned the timer off, so finding it on shows that the event handler switches it on
  // again, also when the game did not start.
  EXPECT_TRUE(game_->Timer1.Enabled());

  Foreground();
  game_->Timer1_Timer();
  EXPECT_EQ(game_->PlayMode, L"");
  EXPECT_EQ(game_->Label1.Caption(), L"Click!") << "the first tick runs at the next event";
  // Releases the space bar that started the game. In a running game the same key fires a volley,
  // which would change the tick checked next.
  script_.keys.clear();
  game_->Timer1_Timer();
  EXPECT_EQ(game_->Label1.Caption(), L"000000");
  EXPECT_EQ(game_->StepCounter, 1);
  EXPECT_TRUE(game_->Timer1.Enabled());
}

// The real Timer1, fired by real timer messages: while a box of a tick is open, the
// box's own message loop runs (here: the scripted box pumps messages for several
// timer intervals), and still no further tick runs and no second box opens.
TEST_F(Tick, RealTimerRunsNoTickWhileABoxOfATickIsOpen) {
  using namespace std::chrono_literals;
  const struct {
    const char* what;
    bool lost;
    std::vector<std::wstring> messages;
  } cases[] = {
      {"level won", false, {L"勝ち！", L"Level2"}},
      {"lost with a new best", true, {L"負け！", L"ハイスコア登録！（50）"}},
  };
  // Both boxes of each case come from a single tick. With no enemy on the row the first idle tick
  // wins the level; with one in cell 1 it loses, and 50 points against no stored score bring the
  // second box.
  for (const auto& c : cases) {
    Form1& game = StartGame();
    ClearRows();
    if (c.lost) {
      EnemyRow[1] = Module1::kScissors;
      game.Score = 50;
    }
    std::vector<std::wstring> messages;
    int open = 0, mostOpen = 0;
    bool tickedWhileOpen = false;
    platform::script::SetMessageBoxes([&](const std::wstring& text) {
      messages.push_back(text);
      mostOpen = std::max(mostOpen, ++open);
      if (open == 1) {  // a box over a box is answered at once, or they would nest on
        // Idle ticks raise StepCounter, so a change while the box pumps messages gives away a tick
        // that ran underneath it.
        const std::int32_t steps = game.StepCounter;
        testing_support::PumpMessagesFor(300ms);
        if (game.StepCounter != steps) tickedWhileOpen = true;
      }
      --open;
    });
    game.PlayMode = PlayModes::Running;
    game.Timer1.SetEnabled(true);
    bool ended = false;
    // Keeps -1 when the game is lost, since the exception skips the assignment; it is compared
    // only in the case that goes on.
    std::int32_t stepsAfterBoxes = -1;
    try {
      testing_support::PumpMessagesUntil([&] { return messages.size() >= c.messages.size(); },
                                         5s);
      stepsAfterBoxes = game.StepCounter;
      testing_support::PumpMessagesFor(300ms);
    } catch (const ProgramEnded&) {
      // The scripted end of the program arrives as an exception out of the message pumping, which
      // is how the lost case leaves the loop.
      ended = true;
    }
    EXPECT_EQ(messages, c.messages) << c.what;
    EXPECT_EQ(mostOpen, 1) << c.what << ": a box opened while another was open";
    EXPECT_FALSE(tickedWhileOpen) << c.what;
    EXPECT_EQ(ended, c.lost) << c.what;
    if (!c.lost) {
      EXPECT_TRUE(game.Timer1.Enabled()) << c.what;
      EXPECT_GT(game.StepCounter, stepsAfterBoxes) << c.what << ": the ticks go on after the boxes";
    }
  }
}

// Presses that wait in the window's queue when a tick begins are handled while the
// tick draws the board, which services pending events; the rest of the tick then
// acts on what they requested.
TEST_F(Tick, PressesHandledWhileTheTickDrawsActOnTheRestOfTheTick) {
  using testing_support::Button;
  const struct Point {
    // Cells are 16 pixels wide, so x = 16 * 27 + 5 = 437 falls into cell 27, which spans 432 to
    // 447, where every case puts its enemy.
    int x, y;
  } paperButton{40, 20}, enemyCell{16 * 27 + 5, 45};
  // An idle tick takes up the press only if a player hand is on the row; without one the mode
  // falls back to idle, although ChosenHand keeps the choice. In an add tick the insertion wins:
  // the press changes neither mode nor hand, and the scissors are in cell 1. keysRead goes with
  // modeAfter, as the keys are read exactly when the game is idle again.
  const struct {
    const char* what;
    std::wstring_view modeBefore;
    bool handOnRow;  // a player rock in cell 1
    Point press;
    std::wstring_view modeAfter;
    float chosenHand;
    bool keysRead;
    float cell1AfterNextTick;
  } cases[] = {
      {"a chosen hand stands and keeps the keys unread", PlayModes::Running, true, paperButton,
       PlayModes::Add, Module1::kPaper, false, Module1::kPaper},
      {"a fired volley stands and keeps the keys unread", PlayModes::Running, true, enemyCell,
       PlayModes::Move, 0, false, 0},
      {"a chosen hand with no hand on the row is cancelled", PlayModes::Running, false,
       paperButton, PlayModes::Running, Module1::kPaper, true, 0},
      {"a volley fired with no hand on the row is cancelled", PlayModes::Running, false,
       enemyCell, PlayModes::Running, 0, true, 0},
      {"the insertion's drawing drops the press", PlayModes::Add, false, paperButton,
       PlayModes::Running, Module1::kScissors, true, Module1::kScissors},
      {"the insertion's drawing drops the volley", PlayModes::Add, true, enemyCell,
       PlayModes::Running, Module1::kScissors, true, Module1::kScissors},
  };
  Foreground();
  game_->Show();  // the mouse presses shown windows only
  for (const auto& c : cases) {
    ClearRows();
    EnemyRow[27] = Module1::kPaper;
    if (c.handOnRow) PlayerRow[1] = Module1::kRock;
    // Drawing services pending events, so this has to come before the press is posted; otherwise
    // the press would be used up here, outside the tick.
    game_->DrawBoard();
    game_->PlayMode = c.modeBefore;
    game_->ChosenHand = c.modeBefore == PlayModes::Add ? Module1::kScissors : 0;
    game_->StepCounter = 0;
    script_.keyQueries.clear();
    testing_support::PostPress(game_->hwnd(), Button::Left, c.press.x, c.press.y);
    game_->GameTick();
    EXPECT_EQ(game_->PlayMode, c.modeAfter) << c.what;
    EXPECT_EQ(game_->ChosenHand, c.chosenHand) << c.what;
    EXPECT_EQ(!script_.keyQueries.empty(), c.keysRead) << c.what;
    game_->GameTick();
    EXPECT_EQ(PlayerRow[1], c.cell1AfterNextTick) << c.what << ", at the next tick";
  }
}

// What each kind of tick does to the two tick counters and the key cooldown. Every
// case starts with StepCounter 7, SpeedCounter 42 and KeyCooldown 3.
TEST_F(Tick, CountersAndCooldownByKindOfTick) {
  // The enemy side of the board, which decides whether the tick wins: an enemy out of reach, one
  // that the rock in cell 3 beats on its next move, or none.
  enum class Board { EnemyFarRight, VolleyBeatsTheLastEnemy, NoEnemyLeft };
  const struct {
    const char* what;
    std::wstring_view mode;
    Board board;
    bool foreground;
    std::int32_t stepCounter, speedCounter, keyCooldown, level;
  } cases[] = {
      {"idle tick", PlayModes::Running, Board::EnemyFarRight, true, 8, 43, 2, 1},
      {"add tick", PlayModes::Add, Board::EnemyFarRight, true, 7, 42, 2, 1},
      {"volley tick", PlayModes::Move, Board::EnemyFarRight, true, 7, 42, 2, 1},
      {"level won by an idle tick", PlayModes::Running, Board::NoEnemyLeft, true, 8, 43, 2, 2},
      {"level won by a volley", PlayModes::Move, Board::VolleyBeatsTheLastEnemy, true, 7, 42, 2,
       2},
      {"idle tick with another window in front", PlayModes::Running, Board::EnemyFarRight, false,
       8, 43, 2, 1},
  };
  // Only idle ticks raise the two counters, even one that wins the level or runs behind another
  // window. The cooldown falls in every kind of tick. The starting values stay clear of the enemy
  // step and the speed-up, which would reset a counter.
  for (const auto& c : cases) {
    ClearRows();
    PlayerRow[3] = Module1::kRock;
    if (c.board == Board::EnemyFarRight) EnemyRow[27] = Module1::kPaper;
    if (c.board == Board::VolleyBeatsTheLastEnemy) EnemyRow[4] = Module1::kScissors;
    game_->DrawBoard();
    // Two of the cases win a level on the same game, so the level is put back for each.
    game_->Level = 1;
    game_->PlayMode = c.mode;
    game_->ChosenHand = Module1::kPaper;
    game_->StepCounter = 7;
    game_->SpeedCounter = 42;
    game_->KeyCooldown = 3;
    // An empty handle matches no window of the game and so stands for another window in front.
    script_.foreground = c.foreground ? game_->hwnd() : platform::WindowHandle{};
    game_->GameTick();
    EXPECT_EQ(game_->Level, c.level) << c.what;
    EXPECT_EQ(game_->StepCounter, c.stepCounter) << c.what;
    EXPECT_EQ(game_->SpeedCounter, c.speedCounter) << c.what;
    EXPECT_EQ(game_->KeyCooldown, c.keyCooldown) << c.what;
  }
}

// The space bar's pressed-since bit is cleared by every read, as the keyboard does.
// A press made while another window had the input is used up by the event that saw
// it there, so it does not start the game once the strip comes to the front.
TEST_F(Tick, SpacePressedBehindAnotherWindowDoesNotStartTheGameLater) {
  bool pressedSince = true;
  // Replaces the scripted keys with one that answers a single time: the first read of the space
  // bar reports the press and uses it up, and later reads return 0.
  platform::script::SetKeyStates([&](int key) -> std::int16_t {
    if (key != vk::Space || !pressedSince) return 0;
    pressedSince = false;
    return ScriptedPlatform::kPressedSince;
  });
  game_->PlayMode = PlayModes::Waiting;
  game_->Timer1_Timer();
  EXPECT_FALSE(pressedSince) << "the space bar was not read behind another window";
  Foreground();
  // The strip is in front now, but the press was spent on the event before, so this read finds
  // nothing and the game keeps waiting.
  game_->Timer1_Timer();
  EXPECT_EQ(game_->PlayMode, PlayModes::Waiting);
}
