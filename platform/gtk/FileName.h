#pragma once
// File names are bytes. In a wide string, a name's UTF-8 characters are wide
// characters and each byte that is not part of one is kEscapedBytes + byte, a lone
// low surrogate that no text holds (gtk::FromFileName makes them); the profile
// code turns it back into that byte when it names the file.
namespace platform::gtk {

inline constexpr wchar_t kEscapedBytes = 0xDC00;

inline bool IsEscapedByte(wchar_t c) {
  return c >= kEscapedBytes + 0x80 && c <= kEscapedBytes + 0xFF;
}

}  // namespace platform::gtk
