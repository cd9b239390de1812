// The game loop: the Timer1 event and one tick of the game.
#include "game/Form1.h"
#include "game/Module1.h"
#include "platform/App.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "platform/User.h"
#include "rgn/mod_RGN_UserFunction.h"

using namespace mod_RGN_UserFunction;
using Module1::EnemyRow;
using Module1::PlayerRow;
using Module1::ViewRow;

namespace {

constexpr int kSpeedUpTicks = 100;
constexpr int kSpeedUpStep = 2;
constexpr int kFastestStepPeriod = 10;
constexpr int kKeyCooldownTicks = 5;

}  // namespace

// The timer is off during its own event, so ticks never overlap, not even while a
// message box of the tick is open.
void Form1::Timer1_Timer() {
  Timer1.SetEnabled(false);
  if (PlayMode != L"wt") {
    GameTick();
  } else {
    const platform::WindowHandle own = hwnd();
    const platform::WindowHandle foreground = platform::user::GetForegroundWindow();
    const bool space = SpaceKeyDown();
    if (space && own == foreground) PlayMode = L"";
  }
  Timer1.SetEnabled(true);
}

void Form1::GameTick() {
  // Step 1 acts on the mode the tick started with; DrawBoard lets mouse handlers
  // run, and the steps after it see what they changed.
  const std::wstring mode = PlayMode;
  if (mode == L"") {
    AdvanceEnemies();
  } else if (mode == L"add") {
    InsertChosenHand();
  } else if (mode == L"move") {
    if (ResolveClash() == 0) {
      for (int i = Module1::kLastCell; i >= 1; --i) PlayerRow[i] = PlayerRow[i - 1];
      PlayerRow[0] = 0;
    }
  }

  DrawBoard();

  if (EnemyRow[1] != 0) LoseGame();

  bool anyPlayerHand = false;
  bool anyEnemyHand = false;
  for (int i = 0; i <= Module1::kLastCell; ++i) {
    if (PlayerRow[i] > 0) anyPlayerHand = true;
    if (EnemyRow[i] > 0) anyEnemyHand = true;
  }
  if (!anyPlayerHand) {
    PlayMode = L"";
    Combo = 0;
  }
  if (!anyEnemyHand) WinLevel();

  if (KeyCooldown != 0) {
    --KeyCooldown;
    return;
  }
  if (platform::user::GetForegroundWindow() == hwnd() && PlayMode == L"") ReadKeyboard();
}

// An idle tick: every StepPeriod ticks the enemy row steps left unless a clash is
// played instead; every 100 ticks the steps come faster.
void Form1::AdvanceEnemies() {
  StepCounter = (StepCounter + 1) % StepPeriod;
  if (StepCounter == 0 && ResolveClash() == 0) {
    for (int i = 1; i <= Module1::kLastCell; ++i) EnemyRow[i - 1] = EnemyRow[i];
    EnemyRow[Module1::kLastCell] = RandomHand();
  }
  SpeedCounter = (SpeedCounter + 1) % kSpeedUpTicks;
  if (SpeedCounter == 0) {
    StepPeriod -= kSpeedUpStep;
    if (StepPeriod < kFastestStepPeriod) StepPeriod = kFastestStepPeriod;
  }
}

// The chosen hand goes into cell 1, pushing the queue right, while cell 1 holds no
// enemy and cell 0 showed nothing; otherwise it is dropped.
void Form1::InsertChosenHand() {
  if (EnemyRow[1] == 0 && ViewRow[0] == 0) {
    PendingHand = ChosenHand;
    for (int i = Module1::kLastCell; i >= 2; --i) PlayerRow[i] = PlayerRow[i - 1];
    PlayerRow[1] = PendingHand;
    PlayerRow[0] = 0;
    DrawBoard();
  }
  PlayMode = L"";
}

// An enemy hand reached cell 1: the game is over. A new best score is stored.
// The file is read again first: another copy of the game, or a file that could not
// be read at start-up, may hold a better score by now, which must not be lowered.
void Form1::LoseGame() {
  platform::MsgBox(L"負け！");
  if (Score > HighScore) {
    const std::wstring score = platform::ToText(Score);
    platform::MsgBox(L"ハイスコア登録！（" + score + L"）");
    const std::int32_t stored = platform::CLng(platform::Val(ReadIniValue(L"DATA", L"HIGHSCORE")));
    if (Score > stored && !WriteIniValue(L"DATA", L"HIGHSCORE", score)) {
      platform::MsgBox(L"ハイスコアを保存できませんでした。\n保存先: " + SettingsFile(),
                       platform::MsgBoxIcon::Exclamation);
    }
  }
  platform::App::End();
}

void Form1::WinLevel() {
  LevelPeriod -= 1;
  StepPeriod = LevelPeriod;
  EnemyCount += 2;
  Level += 1;
  DrawBoard();
  platform::MsgBox(L"勝ち！");
  platform::MsgBox(L"Level" + platform::ToText(Level));
  SetupLevel();
}

// Left, down and right choose rock, scissors and paper; the space bar fires, and
// wins over a hand chosen in the same tick.
void Form1::ReadKeyboard() {
  const std::int32_t direction = ArrowDirection();
  const float hand = direction == 4 ? 1 : direction == 2 ? 2 : direction == 6 ? 3 : 0;
  if (hand != 0) {
    ChosenHand = hand;
    PlayMode = L"add";
    KeyCooldown = kKeyCooldownTicks;
  }
  if (SpaceKeyDown()) PlayMode = L"move";
}
