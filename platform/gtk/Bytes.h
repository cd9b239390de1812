#pragma once
// Numbers read from the bytes of carried files and region data, at any alignment.
// The files store them little-endian, the byte order of the machines the Linux
// build runs on, so the bytes are copied as they are.
#include <cstdint>
#include <cstring>

namespace platform::gtk {

template <typename Number>
Number ReadNumber(const unsigned char* bytes) {
  Number value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline std::uint16_t ReadU16(const unsigned char* bytes) { return ReadNumber<std::uint16_t>(bytes); }
inline std::uint32_t ReadU32(const unsigned char* bytes) { return ReadNumber<std::uint32_t>(bytes); }
inline std::int32_t ReadI32(const unsigned char* bytes) { return ReadNumber<std::int32_t>(bytes); }

}  // namespace platform::gtk
