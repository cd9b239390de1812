#pragma once
// The game window: a borderless strip of 496 × 56 pixels docked above the taskbar,
// shaped by the pictures it draws. It owns the game state and draws the board.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Form.h"
#include "platform/Label.h"
#include "platform/Timer.h"

// The values of Form1::PlayMode.
namespace PlayModes {
inline constexpr std::wstring_view Waiting = L"wt";  // before the first start
inline constexpr std::wstring_view Running = L"";    // the enemies advance, keys are read
inline constexpr std::wstring_view Add = L"add";     // ChosenHand is queued by the next tick
inline constexpr std::wstring_view Move = L"move";   // the volley flies
}  // namespace PlayModes

class Form1 : public platform::Form {
 public:
  static Form1& Instance();

  Form1();

  // Game state, in this order. Twips for the origins.
  std::int32_t OriginX = 0;      // added to the x of every board cell
  std::int32_t OriginY = 0;      // added to the y of the board row and the widgets
  std::wstring PlayMode;         // one of PlayModes
  float ChosenHand = 0;          // the hand (1..3) waiting to be queued
  std::int32_t StepCounter = 0;  // idle ticks modulo StepPeriod
  std::int32_t SpeedCounter = 0; // idle ticks modulo 100
  std::int32_t StepPeriod = 0;   // idle ticks per enemy step
  std::int32_t LevelPeriod = 0;  // StepPeriod at the start of the level
  std::int32_t EnemyCount = 0;   // enemy hands dealt by SetupLevel
  std::int32_t Level = 0;
  float PendingHand = 0;         // copy of ChosenHand while it is queued
  std::int32_t Score = 0;
  std::int32_t Combo = 0;        // player wins in the current volley
  std::int32_t ClashCell = 0;    // enemy cell of the last clash
  std::int32_t HighScore = 0;    // the stored best score
  std::int32_t KeyCooldown = 0;  // ticks without keyboard polls after an arrow key

  platform::Timer Timer1;
  platform::Label Label1;

  // Clears the board, deals the level's enemy hands, prepares the window as a
  // region canvas, docks it above the taskbar and draws the board.
  void SetupLevel();

  // Paints every drawn cell and the fixed widgets, makes their outline the
  // window's outline and writes the six-digit score into Label1.
  void DrawBoard();

  // One tick of the game: advance the enemies or queue or fly the player's hands,
  // play a clash, draw, end a lost game, deal the next level, read the keyboard.
  void GameTick();

  // Results of ResolveClash.
  static constexpr float kNoClash = 0;
  static constexpr float kTie = 1;
  static constexpr float kEnemyWins = 2;
  static constexpr float kPlayerWins = 3;

  // Plays the front player hand against the enemy hand directly right of it and
  // applies the outcome to the rows, the score and the win streak.
  float ResolveClash();

  // Events. Mouse input only sets PlayMode and ChosenHand; the next tick acts.
  void Timer1_Timer();
  void Label1_Click();
  void Form_MouseDown(int button, int shift, float x, float y) override;

 protected:
  void Form_Load() override;
  void Form_QueryUnload(int& cancel, int unloadMode) override;
  void Form_WorkAreaChanged() override;

 private:
  static float RandomHand();
  static std::int32_t StoredHighScore();
  void DrawShape(float shape, double x, double y);
  void Dock();
  void AdvanceEnemies();
  void InsertChosenHand();
  [[noreturn]] void LoseGame();
  void WinLevel();
  void ReadKeyboard();
};
