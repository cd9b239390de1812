#pragma once
// Profile (ini) files with the semantics of the Windows profile functions: a text
// of [sections] with key=value lines, names compared without regard to case.
#include <cstdint>
#include <string>

namespace platform::profile {

// Copies the value of key in section of the file at path, NUL-terminated, into the
// first bufferSize characters of buffer (no default: a missing file, section or key
// gives empty text). A path with characters outside the system's code page works.
void ReadProfileValue(const std::wstring& section, const std::wstring& key,
                      std::wstring& buffer, std::uint32_t bufferSize,
                      const std::wstring& path);

// Creates or replaces the file, the section and the entry; every other line of the
// file stays as it was, and the file keeps its encoding. True on success.
bool WriteProfileValue(const std::wstring& section, const std::wstring& key,
                       const std::wstring& value, const std::wstring& path);

}  // namespace platform::profile
