#pragma once
// The program's one generator of uniform random numbers.

namespace platform {

// Seeds the generator from the system clock.
void Randomize();

// The next uniform number in [0, 1).
double Rnd();

}  // namespace platform
