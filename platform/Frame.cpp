// Enlarging and comparing frames: both run over every pixel of a frame at every
// changed tick, so both work a row at a time without a division per pixel.
#include "platform/Frame.h"

#include <algorithm>
#include <cstring>

namespace platform::frame {
namespace {

// Writes each of the first `count` source pixels kScale times side by side; the loop
// of a fixed length is unrolled by the compiler.
template <int kScale>
void WidenRow(const unsigned char* source, int count, unsigned char* row) {
  for (int x = 0; x < count; ++x) {
    for (int copy = 0; copy < kScale; ++copy) {
      std::memcpy(row + 4 * (static_cast<std::size_t>(x) * kScale + copy), source + 4 * x, 4);
    }
  }
}

// Any scale, `columns` pixels written in all: the last block may be cut.
void WidenRowBy(const unsigned char* source, int columns, int scale, unsigned char* row) {
  for (int x = 0; x < columns; source += 4) {
    for (int copy = 0; copy < scale && x < columns; ++copy, ++x) {
      std::memcpy(row + 4 * static_cast<std::size_t>(x), source, 4);
    }
  }
}

void WidenRow(const unsigned char* source, int columns, int scale, unsigned char* row) {
  const bool whole = columns % scale == 0;
  if (scale == 1) {
    std::memcpy(row, source, 4 * static_cast<std::size_t>(columns));
  } else if (scale == 2 && whole) {
    WidenRow<2>(source, columns / 2, row);
  } else if (scale == 3 && whole) {
    WidenRow<3>(source, columns / 3, row);
  } else {
    WidenRowBy(source, columns, scale, row);
  }
}

}  // namespace

void Enlarge(Pixels from, MutablePixels to, int scale) {
  if (scale < 1 || from.data == nullptr || to.data == nullptr) return;
  const int rows = std::min(to.height, from.height * scale);
  const int columns = std::min(to.width, from.width * scale);
  if (rows <= 0 || columns <= 0) return;
  const std::size_t rowBytes = 4 * static_cast<std::size_t>(columns);
  for (int y = 0, sourceY = 0; y < rows; y += scale, ++sourceY) {
    unsigned char* row = to.data + to.stride * y;
    WidenRow(from.data + from.stride * sourceY, columns, scale, row);
    for (int copy = 1; copy < scale && y + copy < rows; ++copy) {
      std::memcpy(row + to.stride * copy, row, rowBytes);
    }
  }
}

bool SameColours(Pixels a, Pixels b) {
  if (a.width != b.width || a.height != b.height) return false;
  if (a.data == nullptr || b.data == nullptr) return a.data == b.data;
  for (int y = 0; y < a.height; ++y) {
    // A whole row is folded before it is looked at, which the compiler vectorises:
    // most frames compared are the same.
    const unsigned char* rowA = a.data + a.stride * y;
    const unsigned char* rowB = b.data + b.stride * y;
    std::uint64_t differences = 0;
    int x = 0;
    for (; x + 2 <= a.width; x += 2) {  // two pixels at a time
      std::uint64_t left, right;
      std::memcpy(&left, rowA + 4 * x, sizeof left);
      std::memcpy(&right, rowB + 4 * x, sizeof right);
      differences |= left ^ right;
    }
    for (; x < a.width; ++x) {
      std::uint32_t left, right;
      std::memcpy(&left, rowA + 4 * x, sizeof left);
      std::memcpy(&right, rowB + 4 * x, sizeof right);
      differences |= left ^ right;
    }
    if ((differences & 0x00FFFFFF00FFFFFFull) != 0) return false;
  }
  return true;
}

}  // namespace platform::frame
