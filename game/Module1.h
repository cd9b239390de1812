#pragma once
// The three board rows. Cell i is the 16 × 16 pixel square 16 × i pixels from the
// window's left edge; only cells 0 to 30 are used.
#include <array>

namespace Module1 {

constexpr int kRowSize = 101;  // indices 0 to 100
constexpr int kLastCell = 30;

using BoardRow = std::array<float, kRowSize>;

// 0 empty; 1 rock, 2 scissors, 3 paper; 7 a burst mark shown by one drawing.
extern BoardRow PlayerRow;
// 0 empty; 1 rock, 2 scissors, 3 paper.
extern BoardRow EnemyRow;
// What each cell showed at the last drawing: the player hand plus the enemy hand
// plus 3 when there is one, which is also the shape and picture index drawn.
extern BoardRow ViewRow;

}  // namespace Module1
