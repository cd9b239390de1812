#pragma once
// Profile (ini) files with the semantics of the Windows profile functions: a text
// of [sections] with key=value lines, names compared without regard to case.
#include <cstdint>
#include <functional>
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

// What WriteProfileValueUnlessKept did.
enum class StoreResult { Stored, Kept, Failed };

// Reads the entry again and stores value as WriteProfileValue does, unless `keeps`,
// given the entry's value as the file holds it now (empty when there is none),
// says that it stays; the file is then left as it is. No other store of the file
// by this function, in this program or another, comes between the read and the
// store, so that of two programs storing at once neither acts on a value that the
// other has just replaced.
StoreResult WriteProfileValueUnlessKept(const std::wstring& section, const std::wstring& key,
                                        const std::wstring& value, const std::wstring& path,
                                        const std::function<bool(const std::wstring&)>& keeps);

}  // namespace platform::profile
