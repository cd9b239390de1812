// The rule of a clash: where the front player hand stands directly left of the
// front enemy hand, the two play rock-paper-scissors.
#include "game/Form1.h"
#include "game/Module1.h"
#include "platform/Text.h"

using Module1::EnemyRow;
using Module1::PlayerRow;

namespace {
constexpr int kPointsPerWin = 10;
}  // namespace

float Form1::ResolveClash() {
  // The contact with the highest enemy cell is played; others wait for later calls.
  int found = 0;
  for (int i = Module1::kLastCell; i >= 1; --i) {
    if (EnemyRow[i] != 0 && PlayerRow[i - 1] != 0) {
      found = i;
      break;
    }
  }
  if (found == 0) return kNoClash;
  ClashCell = found;
  const int k = ClashCell;

  const std::int32_t player = platform::CLng(PlayerRow[k - 1]);
  const std::int32_t enemy = platform::CLng(EnemyRow[k]);
  constexpr int hands = Module1::kHandCount;
  const float outcome = static_cast<float>((player - enemy + hands) % hands + 1);

  if (outcome == kTie) {
    // The front hand and the whole queue behind it leave the board; a tie shows
    // no burst.
    for (int j = k - 1; j >= 0; --j) PlayerRow[j] = 0;
  } else if (outcome == kEnemyWins) {
    // The enemy captures the queue cell by cell, empty cells included.
    for (int j = k - 1; j >= 0; --j) {
      EnemyRow[j] = PlayerRow[j];
      PlayerRow[j] = 0;
    }
  } else {
    EnemyRow[k] = 0;
    Combo += 1;
    Score += kPointsPerWin * Combo;
    PlayerRow[k - 1] = Module1::kBurst;
    PlayerRow[k] = Module1::kBurst;
  }
  return outcome;
}
