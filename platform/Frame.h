#pragma once
// A frame's pixels, 32 bits each, as both systems keep a form's surface and the
// frame composed from it: enlarging a frame for a screen of a whole-number scale,
// and telling whether two frames show the same colours. Plain memory, no system
// calls: the caller flushes any drawing the system still batches first.
#include <cstddef>
#include <cstdint>

namespace platform::frame {

// Rows of 32-bit pixels, `stride` bytes apart (at least 4 × width).
struct Pixels {
  const unsigned char* data = nullptr;
  int width = 0, height = 0;
  std::ptrdiff_t stride = 0;
};
struct MutablePixels {
  unsigned char* data = nullptr;
  int width = 0, height = 0;
  std::ptrdiff_t stride = 0;
};

// Writes from onto to's top left corner with each pixel a block of scale × scale
// pixels, never a blend of its neighbours, cut at to's edges; the rest of to stays
// as it was. Each row is widened once and the other rows of its block are copies of
// it. Does nothing for a scale below 1.
void Enlarge(Pixels from, MutablePixels to, int scale);

// True when a and b have the same size and every pixel the same colour: the low 24
// bits (the top byte of a pixel carries no colour on either system).
bool SameColours(Pixels a, Pixels b);

}  // namespace platform::frame
