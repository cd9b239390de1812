#pragma once
// The text of a profile (ini) file, without the file: how its bytes read as
// [sections] of key=value lines, and how one entry is set in them, as the Windows
// profile functions do it. Names match without regard to ASCII case; a file is
// narrow text, UTF-8 after a byte-order mark, or UTF-16 after one. Platforms that
// have no profile functions of their own read and replace the file around this.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::profile {

// The largest settings file that is read and rewritten, in bytes. A larger one can
// only be a mistake or an attack: it reads as an unreadable file (no value) and is
// never rewritten, so that a best stored in it is reported as not stored.
constexpr std::uint64_t kLargestProfileFile = 16u * 1024 * 1024;

// The value of key in section of a file's bytes, blanks around it and one pair of
// quotes around it taken away; empty text when the section, the key or the value is
// missing. Only the first section of the name counts, and in it the first entry of
// the key. Bytes that are not text read as U+FFFD, so damaged files read as
// something.
std::wstring FindValue(std::string_view fileBytes, std::wstring_view section,
                       std::wstring_view key);

// The file's bytes with key=value in section: the entry's line rewritten, a line
// added at the end of the section, or the section added at the end of the file.
// Every other byte stays as it was, the byte-order mark and the line breaks
// included. Nothing when the entry already holds that value.
std::optional<std::string> WithValue(std::string_view fileBytes, std::wstring_view section,
                                     std::wstring_view key, std::wstring_view value);

// Whether a section or key name is blank (white space only, up to its first NUL):
// such a name finds nothing and is never written.
bool IsBlankName(std::wstring_view name);

// Whether key=value in section may be written at all: names that are not blank and
// no line break in any of the three, which would write lines of their own.
bool CanStore(std::wstring_view section, std::wstring_view key, std::wstring_view value);

}  // namespace platform::profile
