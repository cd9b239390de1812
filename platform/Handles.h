#pragma once
// Handles of the windowing platform, each a type of its own so that a region cannot
// be passed where a window is wanted. They carry the platform's number for the
// object: a 64-bit Windows may hand out handles with bit 31 set, sign-extended to 64
// bits, so the number is a signed 64-bit value, also when it is written into a text.
// A default-constructed handle ({}) is "none".
#include <cstdint>

namespace platform {

enum class WindowHandle : std::int64_t {};
enum class DeviceContext : std::int64_t {};
enum class RegionHandle : std::int64_t {};
enum class BrushHandle : std::int64_t {};
enum class IconHandle : std::int64_t {};
enum class MenuHandle : std::int64_t {};

// The number behind a handle, and the handle of a number (a handle kept as text).
template <typename Handle>
constexpr std::int64_t HandleValue(Handle handle) {
  return static_cast<std::int64_t>(handle);
}
template <typename Handle>
constexpr Handle HandleFrom(std::int64_t value) {
  return static_cast<Handle>(value);
}

// A colour as 0x00BBGGRR, the layout of the forms toolkit and of GDI.
using Color = std::uint32_t;

constexpr Color Rgb(unsigned r, unsigned g, unsigned b) {
  return static_cast<Color>(r | (g << 8) | (b << 16));
}

}  // namespace platform
