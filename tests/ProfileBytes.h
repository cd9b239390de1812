#pragma once
// The bytes of settings files as tests write them: UTF-16 text in either byte order
// and the byte-order marks.
#include <cstdint>
#include <string>

namespace testing_support {

// The UTF-16 units of a wide text, whatever the width of wchar_t (4 bytes on
// Linux, where a character beyond U+FFFF becomes a surrogate pair).
inline std::u16string Utf16Units(const std::wstring& text) {
  std::u16string units;
  for (const wchar_t c : text) {
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 0x10000) {
      units += static_cast<char16_t>(code);
    } else {
      units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return units;
}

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
