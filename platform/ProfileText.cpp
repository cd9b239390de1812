#include "platform/ProfileText.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Text.h"

// The file is edited as text in its own units (bytes, or 16-bit units for a UTF-16
// file): only the line that holds the entry is rewritten, every other byte stays as
// it was, so damaged or foreign text elsewhere in the file survives a write.
namespace platform::profile {
namespace {

enum class Encoding { Narrow, Utf8WithMark, Utf16Le, Utf16Be };

// --- Characters -----------------------------------------------------------------

constexpr char32_t kReplacement = 0xFFFD;

bool IsValidCodePoint(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void AppendUnits(std::string& out, char32_t c) { AppendUtf8(out, c); }

void AppendUnits(std::u16string& out, char32_t c) {
  if (!IsValidCodePoint(c)) c = kReplacement;
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// A character at the end of a wide text: the reverse of NextCharacter
// (platform/Text.h).
void AppendWide(std::wstring& out, char32_t c) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (c >> 10));
      out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
      return;
    }
  }
  out += static_cast<wchar_t>(c);
}

// A wide text as units of the file, cut at its first NUL as the C interface sees it.
template <typename Unit>
std::basic_string<Unit> Encode(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  std::basic_string<Unit> out;
  for (std::size_t i = 0; i < text.size();) AppendUnits(out, NextCharacter(text, i));
  return out;
}

// Lenient UTF-8, as Windows converts it: a sequence is taken byte by byte while its
// bytes can still make a character; where one cannot (a byte that is no
// continuation, an overlong form, a surrogate, a number beyond Unicode), the bytes
// taken so far read as one U+FFFD. So damaged text reads as something and never
// stops the reader.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether the first two bytes of a sequence of the given length, as bits, can
// still begin a character that is shortest-form, no surrogate and within Unicode.
bool CanBegin(std::size_t length, char32_t firstTwo) {
  if (length == 3) return firstTwo >= 0x20 && !(firstTwo >= 0x360 && firstTwo < 0x380);
  if (length == 4) return firstTwo >= 0x10 && firstTwo < 0x110;
  return true;
}

std::wstring Decode(std::string_view bytes) {
  std::wstring out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    const std::size_t length = SequenceLength(lead);
    if (length == 1) {
      out += static_cast<wchar_t>(lead);
      continue;
    }
    char32_t c = lead & (0x7F >> length);
    bool ok = length != 0;
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto next = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
      ok = (next & 0xC0) == 0x80;
      if (!ok) break;
      c = (c << 6) | (next & 0x3F);
      ++i;
      if (k == 1) ok = CanBegin(length, c);
    }
    if (ok) {
      AppendWide(out, c);
    } else {
      out += static_cast<wchar_t>(kReplacement);
    }
  }
  return out;
}

std::wstring Decode(std::u16string_view units) {
  std::wstring out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendWide(out, 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += static_cast<wchar_t>(kReplacement);
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

// Blanks as the profile functions trim them: white space, and ^Z (an old DOS end of
// file that still turns up in copied files).
template <typename Unit>
bool IsBlank(Unit c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1A;
}

template <typename Unit>
bool IsBlankText(std::basic_string_view<Unit> text) {
  return std::all_of(text.begin(), text.end(), [](Unit c) { return IsBlank(c); });
}

template <typename Unit>
std::basic_string_view<Unit> Trim(std::basic_string_view<Unit> text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

template <typename Unit>
Unit FoldAscii(Unit c) {
  return c >= 'a' && c <= 'z' ? static_cast<Unit>(c - 'a' + 'A') : c;
}

// Names match without regard to the case of ASCII letters; other characters match
// exactly, unit by unit.
template <typename Unit>
bool SameName(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](Unit x, Unit y) {
           return FoldAscii(x) == FoldAscii(y);
         });
}

// --- Lines ----------------------------------------------------------------------

// One line of the file: [begin, end) with its line break, and its content with the
// blanks around it trimmed. A line ends at "\r\n", "\n" or "\r" alone, as Windows
// reads them, so files from any system read alike.
template <typename Unit>
struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t lineBreak = 0;  // where its break begins; end when it has none
  std::basic_string_view<Unit> content;
  bool hasBreak = false;
};

template <typename Unit>
std::size_t FindBreak(std::basic_string_view<Unit> text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') return i;
  }
  return text.size();
}

// The length of the line break at `at`: 2 for CR LF, else 1.
template <typename Unit>
std::size_t BreakLength(std::basic_string_view<Unit> text, std::size_t at) {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

template <typename Unit>
Line<Unit> LineAt(std::basic_string_view<Unit> text, std::size_t begin) {
  Line<Unit> line;
  line.begin = begin;
  line.lineBreak = FindBreak(text, begin);
  line.hasBreak = line.lineBreak < text.size();
  line.end = line.hasBreak ? line.lineBreak + BreakLength(text, line.lineBreak) : text.size();
  line.content = Trim(text.substr(begin, line.lineBreak - begin));
  return line;
}

// A name as it is compared and a value as it is read: trimmed, then up to its first
// NUL, as the C interface sees it (blanks before the NUL stay). The NUL does not end
// the line: brackets and "=" after it still count.
template <typename Unit>
std::basic_string_view<Unit> UpToNul(std::basic_string_view<Unit> text) {
  return text.substr(0, text.find(Unit('\0')));
}

// The name of a section line "[name]" (up to the last "]"), or nothing for any
// other line.
template <typename Unit>
std::optional<std::basic_string_view<Unit>> SectionName(std::basic_string_view<Unit> content) {
  if (content.empty() || content.front() != '[') return std::nullopt;
  const std::size_t close = content.rfind(Unit(']'));
  if (close == content.npos) return std::nullopt;
  return UpToNul(Trim(content.substr(1, close - 1)));
}

// The key of an entry line: the text before the first "=", trimmed; a line without
// "=" is a key without a value.
template <typename Unit>
std::basic_string_view<Unit> KeyName(std::basic_string_view<Unit> content) {
  return UpToNul(Trim(content.substr(0, content.find(Unit('=')))));
}

// The value of an entry line: after the first "=", trimmed; empty without one.
template <typename Unit>
std::basic_string_view<Unit> Value(std::basic_string_view<Unit> content) {
  const std::size_t equals = content.find(Unit('='));
  if (equals == content.npos) return {};
  return UpToNul(Trim(content.substr(equals + 1)));
}

// Where an entry is in a text, or where it would go. Only the first section of the
// name counts, and in it the first entry of the key.
template <typename Unit>
struct Place {
  bool sectionFound = false;
  std::optional<Line<Unit>> entry;
  std::size_t insertAt = 0;       // the end of the section's last non-blank line
  bool insertNeedsBreak = false;  // that line is the last one and has no break
};

template <typename Unit>
Place<Unit> Locate(std::basic_string_view<Unit> text, std::basic_string_view<Unit> section,
                   std::basic_string_view<Unit> key) {
  Place<Unit> place;
  for (std::size_t at = 0; at < text.size();) {
    const Line<Unit> line = LineAt(text, at);
    at = line.end;
    const auto name = SectionName(line.content);
    if (name) {
      if (place.sectionFound) break;
      place.sectionFound = !name->empty() && SameName(*name, section);
      if (place.sectionFound) {
        place.insertAt = line.end;
        place.insertNeedsBreak = !line.hasBreak;
      }
      continue;
    }
    if (!place.sectionFound || line.content.empty()) continue;
    if (SameName(KeyName(line.content), key)) {
      place.entry = line;
      break;
    }
    place.insertAt = line.end;
    place.insertNeedsBreak = !line.hasBreak;
  }
  return place;
}

// The break the file already uses, "\r\n" in a file that has none yet.
template <typename Unit>
std::basic_string<Unit> LineBreakOf(std::basic_string_view<Unit> text) {
  const std::size_t at = FindBreak(text, 0);
  if (at == text.size()) return {Unit('\r'), Unit('\n')};
  return std::basic_string<Unit>(text.substr(at, BreakLength(text, at)));
}

template <typename Unit>
std::basic_string_view<Unit> BreakOf(std::basic_string_view<Unit> text, const Line<Unit>& line) {
  return text.substr(line.lineBreak, line.end - line.lineBreak);
}

template <typename Unit>
bool EndsWithBreak(std::basic_string_view<Unit> text) {
  return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

// The text with key=value in section: the entry's line replaced, or a line added at
// the end of the section, or the section added at the end of the text. Nothing when
// the entry already holds that value.
template <typename Unit>
std::optional<std::basic_string<Unit>> WithEntry(std::basic_string_view<Unit> text,
                                                 std::basic_string_view<Unit> section,
                                                 std::basic_string_view<Unit> key,
                                                 std::basic_string_view<Unit> value) {
  const Place<Unit> place = Locate(text, section, key);
  const std::basic_string<Unit> equals(1, Unit('='));
  std::basic_string<Unit> out;
  out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
  if (place.entry) {
    const Line<Unit>& line = *place.entry;
    if (Value(line.content) == value) return std::nullopt;
    out.append(text.substr(0, line.begin));
    out.append(KeyName(line.content));  // the key keeps its spelling in the file
    out.append(equals).append(value).append(BreakOf(text, line));
    out.append(text.substr(line.end));
    return out;
  }
  const std::basic_string<Unit> lineBreak = LineBreakOf(text);
  if (place.sectionFound) {
    out.append(text.substr(0, place.insertAt));
    if (place.insertNeedsBreak) out.append(lineBreak);
    out.append(key).append(equals).append(value).append(lineBreak);
    out.append(text.substr(place.insertAt));
    return out;
  }
  out.append(text);
  if (!text.empty() && !EndsWithBreak(text)) out.append(lineBreak);
  out.append(1, Unit('[')).append(section).append(1, Unit(']')).append(lineBreak);
  out.append(key).append(equals).append(value).append(lineBreak);
  return out;
}

// Windows takes quotes around a value away when it reads it: 'x' and "x" read as x.
template <typename Unit>
std::basic_string_view<Unit> WithoutQuotes(std::basic_string_view<Unit> value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// --- The file -------------------------------------------------------------------

// A file's bytes split into its byte-order mark, its text in its own units, and for a
// UTF-16 file a stray last byte that is kept as it was.
// The narrow text is a view into the bytes that were parsed.
struct Document {
  Encoding encoding = Encoding::Narrow;
  std::string_view bytes;      // the text of a narrow or UTF-8 file, without the mark
  std::u16string units;        // the text of a UTF-16 file, without the mark
  std::string_view strayByte;  // an odd last byte of a UTF-16 file
};

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

Document Parse(std::string_view bytes) {
  Document document;
  if (StartsWith(bytes, "\xEF\xBB\xBF")) {
    document.encoding = Encoding::Utf8WithMark;
    document.bytes = bytes.substr(3);
    return document;
  }
  const bool little = StartsWith(bytes, "\xFF\xFE");
  if (!little && !StartsWith(bytes, "\xFE\xFF")) {
    document.bytes = bytes;
    return document;
  }
  document.encoding = little ? Encoding::Utf16Le : Encoding::Utf16Be;
  const std::size_t count = (bytes.size() - 2) / 2;
  document.units.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 + 2 * i]);
    const auto second = static_cast<unsigned char>(bytes[3 + 2 * i]);
    document.units[i] = static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
  }
  document.strayByte = bytes.substr(2 + 2 * count);
  return document;
}

// The bytes of a document whose narrow text is now `text`, or whose UTF-16 text is
// now `units`.
std::string Serialize(const Document& document, std::string_view text,
                      std::u16string_view units) {
  switch (document.encoding) {
    case Encoding::Narrow:
      return std::string(text);
    case Encoding::Utf8WithMark:
      return "\xEF\xBB\xBF" + std::string(text);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
      break;
  }
  const bool little = document.encoding == Encoding::Utf16Le;
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  bytes.reserve(2 + units.size() * 2 + 1);
  for (char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes.append(document.strayByte);
}

template <typename Unit>
std::optional<std::basic_string<Unit>> EditText(std::basic_string_view<Unit> text,
                                                std::wstring_view section, std::wstring_view key,
                                                std::wstring_view value) {
  const std::basic_string<Unit> sectionUnits = Encode<Unit>(section);
  const std::basic_string<Unit> keyUnits = Encode<Unit>(key);
  const std::basic_string<Unit> valueUnits = Encode<Unit>(value);
  return WithEntry<Unit>(text, Trim<Unit>(sectionUnits), Trim<Unit>(keyUnits),
                         Trim<Unit>(valueUnits));
}

template <typename Unit>
std::wstring FindValueIn(std::basic_string_view<Unit> text, std::wstring_view section,
                         std::wstring_view key) {
  const std::basic_string<Unit> sectionUnits = Encode<Unit>(section);
  const std::basic_string<Unit> keyUnits = Encode<Unit>(key);
  const Place<Unit> place = Locate<Unit>(text, Trim<Unit>(sectionUnits), Trim<Unit>(keyUnits));
  if (!place.entry) return {};
  return Decode(WithoutQuotes(Value(place.entry->content)));
}

bool HasLineBreak(std::wstring_view text) {
  text = text.substr(0, text.find(L'\0'));
  return text.find_first_of(L"\r\n") != std::wstring_view::npos;
}

bool IsUtf16(const Document& document) {
  return document.encoding == Encoding::Utf16Le || document.encoding == Encoding::Utf16Be;
}

}  // namespace

std::wstring FindValue(std::string_view fileBytes, std::wstring_view section,
                       std::wstring_view key) {
  if (IsBlankName(section) || IsBlankName(key)) return {};
  const Document document = Parse(fileBytes);
  return IsUtf16(document) ? FindValueIn<char16_t>(document.units, section, key)
                           : FindValueIn<char>(document.bytes, section, key);
}

std::optional<std::string> WithValue(std::string_view fileBytes, std::wstring_view section,
                                     std::wstring_view key, std::wstring_view value) {
  const Document document = Parse(fileBytes);
  if (IsUtf16(document)) {
    const std::optional<std::u16string> edited =
        EditText<char16_t>(document.units, section, key, value);
    if (!edited) return std::nullopt;
    return Serialize(document, {}, *edited);
  }
  const std::optional<std::string> edited = EditText<char>(document.bytes, section, key, value);
  if (!edited) return std::nullopt;
  return Serialize(document, *edited, {});
}

bool IsBlankName(std::wstring_view name) {
  name = name.substr(0, name.find(L'\0'));
  return std::all_of(name.begin(), name.end(), [](wchar_t c) { return IsBlank(c); });
}

bool CanStore(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  return !IsBlankName(section) && !IsBlankName(key) && !HasLineBreak(section) &&
         !HasLineBreak(key) && !HasLineBreak(value);
}

}  // namespace platform::profile
