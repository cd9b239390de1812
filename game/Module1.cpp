/*
 * Storage for the three board rows, which start out empty.
 */
#include "game/Module1.h"

namespace Module1 {

BoardRow PlayerRow{};
BoardRow EnemyRow{};
BoardRow ViewRow{};

}  // namespace Module1
