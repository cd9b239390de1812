#pragma once
// The bytes of settings files as tests write them: UTF-16 text in either byte order
// and the byte-order marks.
#include <string>

namespace testing_support {

inline std::string Utf16(const std::u16string& text, bool little = true) {
  std::string bytes;
  for (char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

inline const std::string kLe = "\xFF\xFE";        // UTF-16, little-endian
inline const std::string kBe = "\xFE\xFF";        // UTF-16, big-endian
inline const std::string kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace testing_support
