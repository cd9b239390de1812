// Text conversions on Linux: to UTF-8 by the program's own encoder (platform/Text.h),
// from it through GLib's UTF-8 functions.
#include "platform/gtk/Utf8.h"

#include <glib.h>

#include "platform/Text.h"
#include "platform/gtk/FileName.h"

namespace platform::gtk {

std::string Utf8(std::wstring_view text) { return ToUtf8(text); }

// Valid UTF-8 sequences become their characters; every other byte becomes a code
// of its own that no text holds (a lone low surrogate), so that no two names meet.
std::wstring FromFileName(const std::string& bytes) {
  std::wstring name;
  const gchar* at = bytes.data();
  const gchar* const end = bytes.data() + bytes.size();
  while (at < end) {
    const gunichar c = g_utf8_get_char_validated(at, end - at);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      name += static_cast<wchar_t>(kEscapedBytes + static_cast<unsigned char>(*at));
      ++at;
      continue;
    }
    name += static_cast<wchar_t>(c);
    at = g_utf8_next_char(at);
  }
  return name;
}

std::wstring FromUtf8(const char* text) {
  glong length = 0;
  gunichar* converted = g_utf8_to_ucs4(text, -1, nullptr, &length, nullptr);
  std::wstring result;
  if (converted != nullptr) result.assign(reinterpret_cast<wchar_t*>(converted), length);
  g_free(converted);
  return result;
}

}  // namespace platform::gtk
