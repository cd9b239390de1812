#include "game/Form1.h"

#include <cmath>

#include "game/Module1.h"
#include "menu/frmMenu.h"
#include "platform/App.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "rgn/mod_RGN_UserFunction.h"

using namespace mod_RGN_UserFunction;
using Module1::EnemyRow;
using Module1::PlayerRow;
using Module1::ViewRow;

namespace {

constexpr int kTimerIntervalMs = 50;
constexpr int kCells = Module1::kLastCell + 1;

// The strip in pixels from its top-left corner: the score panel over the three hand
// buttons at the left, an empty band, then the board row across the whole width.
constexpr double kCellPixels = 16;  // a board cell, a hand button, the panel's columns
constexpr double kButtonRowTopPixels = 16;
constexpr double kBoardRowTopPixels = 40;
constexpr double kStripHeightPixels = 56;
constexpr double kLabelInsetPixels = 4;
// Presses from this row down fire the volley, presses above it choose a hand. It
// lies in the empty band, so no drawn pixel is on the wrong side of it.
constexpr double kRowThresholdPixels = 36;

constexpr float kScorePanelShape = 0;

platform::LabelDesign Label1Design() {
  platform::LabelDesign design;
  design.caption = L"Label1";
  design.left = 120;
  design.top = 120;
  design.width = 855;
  design.height = 135;
  design.foreColor = platform::Rgb(0xFF, 0xFF, 0xFF);
  design.transparent = true;
  design.font = {L"ＭＳ ゴシック", 8.25, true, 128};
  return design;
}

platform::FormDesign Form1Design() {
  platform::FormDesign design;
  design.name = L"Form1";
  design.caption = L"Form1";
  design.border = platform::BorderStyle::None;
  design.showInTaskbar = false;
  design.clientWidth = 4680;
  design.clientHeight = 3195;
  return design;
}

}  // namespace

// Rock, scissors or paper with equal chance.
float Form1::RandomHand() {
  return static_cast<float>(std::floor(Module1::kHandCount * platform::Rnd()) + Module1::kRock);
}

// The leading number of the stored text, rounded half to even; 0 without a file, a
// key or a number. A value beyond the 32-bit range saturates at its limit.
std::int32_t Form1::StoredHighScore() {
  return platform::CLng(platform::Val(ReadIniValue(L"DATA", L"HIGHSCORE")));
}

Form1& Form1::Instance() {
  static Form1 form;
  return form;
}

Form1::Form1()
    : Form(Form1Design()),
      Timer1(*this, kTimerIntervalMs, [this] { Timer1_Timer(); }),
      Label1(*this, Label1Design(), [this] { Label1_Click(); }) {}

void Form1::Form_Load() {
  platform::Randomize();
  LevelPeriod = 30;
  StepPeriod = 30;
  EnemyCount = 5;
  Level = 1;
  OriginX = 0;
  OriginY = 0;
  HighScore = StoredHighScore();
  frmMenu::Instance().hs.SetCaption(platform::ToText(HighScore));
  Label1.SetTop(PixelToTwipY(kLabelInsetPixels) + OriginY);
  Label1.SetLeft(PixelToTwipX(kLabelInsetPixels));
  SetupLevel();
  PlayMode = PlayModes::Waiting;
  // Each poll clears the keys' pressed-since bits, so presses made before this
  // point do not start or steer the game.
  ArrowDirection();
  SpaceKeyDown();
  Label1.SetCaption(L"Click!");
  Timer1.SetEnabled(true);
}

void Form1::SetupLevel() {
  for (int i = 0; i <= Module1::kLastCell; ++i) {
    PlayerRow[i] = 0;
    EnemyRow[i] = 0;
  }
  for (int i = kCells - EnemyCount; i <= Module1::kLastCell; ++i) EnemyRow[i] = RandomHand();
  BeginRGNCanvas(*this, 1, kCells * PixelToTwipX(kCellPixels), PixelToTwipY(kStripHeightPixels));
  Dock();
  DrawBoard();
}

// Bottom edge on the bottom of the work area, directly above a taskbar at the
// bottom of the screen; left edge on the work area's left edge, so that a taskbar
// or dock on the left covers neither the score panel nor the buttons.
void Form1::Dock() {
  SetTop(WorkAreaHeight() - PixelToTwipY(kStripHeightPixels));
  SetLeft(WorkAreaLeft());
}

// The taskbar or a panel moved or grew, or the screen changed: dock again by the
// same rule, so the strip never ends up off the screen or under a panel. The game
// goes on.
void Form1::Form_WorkAreaChanged() { Dock(); }

void Form1::DrawShape(float shape, double x, double y) { DrawRGNShape(shape, *this, x, y); }

void Form1::DrawBoard() {
  for (int i = 0; i <= Module1::kLastCell; ++i) {
    const float enemy = EnemyRow[i] > 0 ? EnemyRow[i] + Module1::kEnemyOffset : 0;
    ViewRow[i] = PlayerRow[i] + enemy;
    if (ViewRow[i] > 0 && ViewRow[i] <= Module1::kBurst) {
      DrawShape(ViewRow[i], OriginX + i * PixelToTwipX(kCellPixels),
                PixelToTwipY(kBoardRowTopPixels) + OriginY);
    }
    if (PlayerRow[i] == Module1::kBurst) PlayerRow[i] = 0;  // a burst shows for one drawing
  }
  const double buttonsTop = PixelToTwipY(kButtonRowTopPixels) + OriginY;
  DrawShape(kScorePanelShape, PixelToTwipX(0), OriginY);
  DrawShape(Module1::kRock, PixelToTwipX(0), buttonsTop);
  DrawShape(Module1::kScissors, PixelToTwipX(kCellPixels), buttonsTop);
  DrawShape(Module1::kPaper, PixelToTwipX(2 * kCellPixels), buttonsTop);
  ApplyRGNCanvas(*this);
  const std::wstring padded = L"000000" + platform::ToText(Score);
  Label1.SetCaption(padded.substr(padded.size() - 6));
}

// A close request, whoever makes it: unload every other form, then end at once.
void Form1::Form_QueryUnload(int& /*cancel*/, int /*unloadMode*/) {
  UnloadFormsExcept(Name());
  platform::App::End();
}

// The right button opens the popup menu in any state. While the game runs, a left
// press on the upper widgets queues the hand of its 16-pixel column, and one on the
// board row fires the queue.
void Form1::Form_MouseDown(int button, int /*shift*/, float x, float y) {
  if (button == platform::MouseButton::Right) PopupMenu(frmMenu::Instance().mpop);
  if (PlayMode != PlayModes::Running || button != platform::MouseButton::Left) return;
  if (static_cast<double>(y) >= PixelToTwipY(kRowThresholdPixels) + OriginY) {
    PlayMode = PlayModes::Move;
  } else {
    PlayMode = PlayModes::Add;
    const std::int32_t column = platform::IntDiv(x, PixelToTwipX(kCellPixels));
    ChosenHand = static_cast<float>(column + Module1::kRock);
  }
}

// "Click!" starts the game; afterwards the label does nothing.
void Form1::Label1_Click() {
  if (PlayMode != PlayModes::Waiting) return;
  PlayMode = PlayModes::Running;
  Timer1.SetEnabled(true);
}
