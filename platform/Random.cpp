/*
 * Draws uniform doubles from one process-wide 64-bit Mersenne Twister, unless a scripted source is
 * installed, which then answers instead.
 */
#include "platform/Random.h"

#include <chrono>
#include <cstdint>
#include <random>

#include "platform/Script.h"

namespace platform {
namespace {
std::mt19937_64& Generator() {
  // The fixed seed makes the draws repeat from run to run until Randomize reseeds.
  static std::mt19937_64 generator{5489u};
  return generator;
}
}  // namespace

void Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  Generator().seed(static_cast<std::uint64_t>(ticks));
}

double Rnd() {
  if (const auto& scripted = script::Current().random) return scripted();
  // 53 random bits scaled into [0, 1).
  return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}

}  // namespace platform
