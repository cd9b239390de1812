#pragma once
// Text for GTK and from it: the platform's wide strings as UTF-8, and file names,
// which are bytes, as wide strings that keep every byte (FileName.h).
#include <string>
#include <string_view>

namespace platform::gtk {

// Text as UTF-8 for GTK: platform::ToUtf8, so a byte carried from a file name (below)
// shows as U+FFFD.
std::string Utf8(std::wstring_view text);
std::wstring FromUtf8(const char* text);  // "" for text that is not UTF-8

// A file name's bytes as a wide string (platform/gtk/FileName.h).
std::wstring FromFileName(const std::string& bytes);

}  // namespace platform::gtk
