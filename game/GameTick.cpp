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

// ArrowDirection's answers for the three arrows that choose a hand; they lie in the
// order of the hand buttons, rock at the left.
constexpr std::int32_t kArrowLeft = 4;
constexpr std::int32_t kArrowDown = 2;
constexpr std::int32_t kArrowRight = 6;

}  // namespace

// The timer is off during its own event, so ticks never overlap, not even while a
// message box of the tick is open.
void Form1::Timer1_Timer() {
  Timer1.SetEnabled(false);
  if (PlayMode != PlayModes::Waiting) {
    GameTick();
  } else {
    // All three are read at every event, before they are combined: the space bar's
    // read also clears its pressed-since bit, so a press made while another window
    // had the input is used up here and cannot start the game later, the moment the
    // strip comes to the front. Folded into one condition, the short-circuit would
    // skip that read whenever the strip is in the background.
    const platform::WindowHandle own = hwnd();
    const platform::WindowHandle foreground = platform::user::GetForegroundWindow();
    const bool space = SpaceKeyDown();
    if (space && own == foreground) PlayMode = PlayModes::Running;
  }
  Timer1.SetEnabled(true);
}

void Form1::GameTick() {
  // Step 1 acts on the mode the tick started with; DrawBoard lets mouse handlers
  // run, and the steps after it see what they changed.
  const std::wstring mode = PlayMode;
  if (mode == PlayModes::Running) {
    AdvanceEnemies();
  } else if (mode == PlayModes::Add) {
    InsertChosenHand();
  } else if (mode == PlayModes::Move) {
    if (ResolveClash() == kNoClash) {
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
    PlayMode = PlayModes::Running;
    Combo = 0;
  }
  if (!anyEnemyHand) WinLevel();

  if (KeyCooldown != 0) {
    --KeyCooldown;
    return;
  }
  if (platform::user::GetForegroundWindow() == hwnd() && PlayMode == PlayModes::Running) {
    ReadKeyboard();
  }
}

// An idle tick: every StepPeriod ticks the enemy row steps left unless a clash is
// played instead; every 100 ticks the steps come faster.
void Form1::AdvanceEnemies() {
  StepCounter = (StepCounter + 1) % StepPeriod;
  if (StepCounter == 0 && ResolveClash() == kNoClash) {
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
  PlayMode = PlayModes::Running;
}

// An enemy hand reached cell 1: the game is over. A new best score is stored and
// announced. The file is read again as the score is stored, with every other copy
// of the game held off until it is: another copy, or a file that could not be read
// at start-up, may hold as good a score by now, which must not be lowered; then
// there is nothing to store and nothing to announce. The score is written before
// its message box opens, so that it stays stored if the session ends while the box
// is open. A score that could not be written is not announced as registered: the
// player reads why instead, and where.
void Form1::LoseGame() {
  platform::MsgBox(L"負け！");
  if (Score > HighScore) {
    const std::int32_t score = Score;
    const std::wstring text = platform::ToText(score);
    const auto storedIsAsGood = [score](const std::wstring& stored) {
      return platform::CLng(platform::Val(stored)) >= score;
    };
    switch (WriteIniValueUnlessKept(L"DATA", L"HIGHSCORE", text, storedIsAsGood)) {
      case platform::profile::StoreResult::Stored:
        platform::MsgBox(L"ハイスコア登録！（" + text + L"）");
        break;
      case platform::profile::StoreResult::Failed:
        platform::MsgBox(L"ハイスコアを保存できませんでした。\n保存先: " + SettingsFile(),
                         platform::MsgBoxIcon::Exclamation);
        break;
      case platform::profile::StoreResult::Kept:
        break;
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
  const float hand = direction == kArrowLeft    ? Module1::kRock
                     : direction == kArrowDown  ? Module1::kScissors
                     : direction == kArrowRight ? Module1::kPaper
                                                : 0;
  if (hand != 0) {
    ChosenHand = hand;
    PlayMode = PlayModes::Add;
    KeyCooldown = kKeyCooldownTicks;
  }
  // Read whatever the arrows did: the read clears the space bar's pressed-since bit,
  // and skipped, a press would wait there and fire a later volley.
  if (SpaceKeyDown()) PlayMode = PlayModes::Move;
}
