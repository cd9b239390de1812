#pragma once
// The three board rows. Cell i is the 16 × 16 pixel square 16 × i pixels from the
// window's left edge; only cells 0 to 30 are used.
#include <array>

namespace Module1 {

constexpr int kRowSize = 101;  // indices 0 to 100
constexpr int kLastCell = 30;

// Hand codes, as the player and the enemy rows hold them. Rock beats scissors,
// scissors beat paper, paper beats rock.
constexpr float kRock = 1;
constexpr float kScissors = 2;
constexpr float kPaper = 3;
constexpr int kHandCount = 3;

// A burst mark in the player row, shown by one drawing where a player hand won.
constexpr float kBurst = 7;

// What a cell shows (ViewRow): the player hand, plus the enemy hand raised by
// kEnemyOffset when there is one. 1 to 7 are also the shapes and pictures that draw
// the cell; 0 and the codes above kBurst (two hands in one cell) draw nothing.
constexpr float kEnemyOffset = 3;

using BoardRow = std::array<float, kRowSize>;

// 0 empty, a hand code or kBurst.
extern BoardRow PlayerRow;
// 0 empty or a hand code.
extern BoardRow EnemyRow;
// What each cell showed at the last drawing.
extern BoardRow ViewRow;

}  // namespace Module1
