// Enlarging a frame for a scaled screen and comparing two frames, on plain pixel
// buffers of the layout that both systems keep their frames in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Frame.h"

namespace {

// A frame of 32-bit pixels with rows `stride` bytes apart; each pixel of a source
// frame is told apart by its place.
struct Frame {
  int width, height;
  // In bytes, and declared before `bytes`, whose size is computed from it: members initialise in
  // declaration order.
  std::ptrdiff_t stride;
  std::vector<unsigned char> bytes;
  // The 0xEE fill marks what was never written: such a pixel reads as 0xEEEEEEEE. A width of 5
  // with 3 padding pixels gives a stride of 32 bytes.
  Frame(int w, int h, int padPixels = 0)
      : width(w), height(h), stride(4 * (w + padPixels)), bytes(stride * h, 0xEE) {}
  std::uint32_t At(int x, int y) const {
    std::uint32_t pixel;
    // Copied bytewise, since reading a byte buffer through a 32-bit pointer would break the
    // aliasing rules.
    std::memcpy(&pixel, bytes.data() + stride * y + 4 * x, 4);
    return pixel;
  }
  void Set(int x, int y, std::uint32_t pixel) { std::memcpy(bytes.data() + stride * y + 4 * x, &pixel, 4); }
  // The view borrows the buffer, so the frame must outlive it; a temporary frame lasts until the
  // end of the full expression, long enough for a call.
  platform::frame::Pixels View() const { return {bytes.data(), width, height, stride}; }
  platform::frame::MutablePixels Target() { return {bytes.data(), width, height, stride}; }
};

// Column in the second byte, row in the lowest: (3, 2) gives 0xFF000302. Places stay distinct
// while both coordinates are below 256.
std::uint32_t SourcePixel(int x, int y) { return 0xFF000000u | (x << 8) | y; }

Frame Source(int width, int height, int padPixels = 0) {
  Frame frame(width, height, padPixels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) frame.Set(x, y, SourcePixel(x, y));
  }
  return frame;
}

TEST(Frames, EnlargingMakesEachPixelABlockCutAtTheTargetsEdges) {
  const struct {
    const char* name;
    int width, height, scale, targetWidth, targetHeight, pad;
  } cases[] = {
      {"scale 1", 7, 3, 1, 7, 3, 0},
      {"scale 2", 7, 3, 2, 14, 6, 0},
      {"scale 3", 5, 4, 3, 15, 12, 0},
      {"scale 4", 3, 2, 4, 12, 8, 0},
      {"padded rows", 5, 3, 2, 10, 6, 3},
      {"target cut inside a block", 5, 3, 2, 9, 5, 0},
      {"target cut at scale 3", 4, 3, 3, 10, 7, 1},
      {"target larger than the enlargement", 3, 2, 2, 9, 6, 0},
  };
  for (const auto& c : cases) {
    const Frame from = Source(c.width, c.height, c.pad);
    Frame to(c.targetWidth, c.targetHeight, c.pad);
    platform::frame::Enlarge(from.View(), to.Target(), c.scale);
    for (int y = 0; y < c.targetHeight; ++y) {
      for (int x = 0; x < c.targetWidth; ++x) {
        // Beyond the enlargement the fill must survive: a 3 by 2 source at scale 2 covers 6 by 4
        // pixels of the 9 by 6 target. In a target cut to 9 columns, column 8 still shows source
        // column 4, though only half its block fits.
        const bool covered = x < c.width * c.scale && y < c.height * c.scale;
        const std::uint32_t expected = covered ? SourcePixel(x / c.scale, y / c.scale) : 0xEEEEEEEEu;
        ASSERT_EQ(to.At(x, y), expected) << c.name << " at " << x << ", " << y;
      }
    }
  }
  Frame untouched(4, 4);
  platform::frame::Enlarge(Source(2, 2).View(), untouched.Target(), 0);
  EXPECT_EQ(untouched.At(0, 0), 0xEEEEEEEEu) << "scale 0 writes nothing";
}

TEST(Frames, FramesAreTheSameWhenEveryPixelHasTheSameColour) {
  const struct {
    const char* name;
    int width, x, y;
    std::uint32_t changedTo;  // 0: the copy is left as it is
    bool same;
  } cases[] = {
      {"an exact copy", 9, 0, 0, 0, true},
      {"another colour in the last pixel", 9, 8, 4, 0xFF123456u, false},
      {"another colour in the first pixel", 9, 0, 0, 0xFF000001u, false},
      {"another colour in an even width's last pixel", 8, 7, 4, 0xFF000100u, false},
      {"only the top byte differs", 9, 3, 2, SourcePixel(3, 2) & 0x00FFFFFFu, true},
  };
  for (const auto& c : cases) {
    const Frame a = Source(c.width, 5);
    // At width 9 the strides are 36 and 44 bytes, so the comparison has to step each frame by its
    // own stride and leave the padding out. The top byte is no part of the colour: 0x00000302
    // counts as equal to 0xFF000302.
    Frame b = Source(c.width, 5, 2);  // the same pixels, rows further apart
    if (c.changedTo != 0) b.Set(c.x, c.y, c.changedTo);
    EXPECT_EQ(platform::frame::SameColours(a.View(), b.View()), c.same) << c.name;
  }
  // The smaller frame matches the larger one wherever both have pixels, so only the size can tell
  // them apart.
  EXPECT_FALSE(platform::frame::SameColours(Source(9, 5).View(), Source(9, 4).View()))
      << "another height";
  EXPECT_FALSE(platform::frame::SameColours(Source(9, 5).View(), Source(8, 5).View()))
      << "another width";
}

}  // namespace
