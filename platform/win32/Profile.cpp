// The Windows profile functions: the settings file read by the system's own
// GetPrivateProfileStringW, and written by replacing it whole in one step, so that a
// full disk or a crash leaves either the old file or the new one. What the text
// means and how an entry is set is platform/ProfileText, which reads as the system's
// functions do.
#include "platform/Profile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ProfileText.h"
#include "platform/win32/Native.h"

namespace platform::profile {
namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";

class ScopedHandle {
 public:
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() { Close(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now: a file is renamed only once nothing of ours holds it open.
  void Close() {
    if (valid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// The full path of `path`, as the system itself would complete a relative one;
// empty when it has none (empty, or cut short by a NUL).
std::wstring FullPath(const std::wstring& path) {
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return {};
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

// The form of a full path that the file functions take at any length, beyond
// MAX_PATH too: "\\?\C:\..." and "\\?\UNC\server\share\...". Such a path is taken
// as it is spelled, which is why it is made from the full path.
std::wstring ExtendedPath(const std::wstring& full) {
  if (full.rfind(kExtendedPrefix, 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) return full;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return std::wstring(kExtendedPrefix) + full;
}

// Whether the system's own profile functions can open the file: they take paths
// of fewer than MAX_PATH characters only.
bool SystemFunctionsReach(const std::wstring& full) {
  return full.size() < MAX_PATH && full.rfind(kExtendedPrefix, 0) != 0;
}

// The whole of an opened settings file; nothing for anything but a file on a disk
// (a pipe or a device in its place) and for a file larger than kLargestProfileFile.
std::optional<std::string> ReadOpened(HANDLE handle) {
  LARGE_INTEGER size{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileSizeEx(handle, &size) ||
      size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > kLargestProfileFile) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    if (!::ReadFile(handle, bytes.data() + done, wanted, &got, nullptr)) return std::nullopt;
    if (got == 0) break;  // the file shrank meanwhile
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

enum class Opened { Read, Missing, Failed };

// The whole of an existing settings file and its attributes, the file opened as the
// profile functions open it for a write: for reading and writing, others still
// reading and writing it. A read-only file, one that another program holds for
// itself, a folder in its place and a file larger than kLargestProfileFile all fail.
Opened ReadForWrite(const std::wstring& file, std::string& bytes, DWORD& attributes) {
  ScopedHandle handle(::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    return ::GetLastError() == ERROR_FILE_NOT_FOUND ? Opened::Missing : Opened::Failed;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Opened::Failed;
  }
  std::optional<std::string> read = ReadOpened(handle.get());
  if (!read) return Opened::Failed;
  bytes = std::move(*read);
  attributes = information.dwFileAttributes;
  return Opened::Read;
}

// The whole of a settings file for reading, others reading and writing it meanwhile;
// nothing for a missing or unreadable file.
std::optional<std::string> ReadWhole(const std::wstring& file) {
  ScopedHandle handle(::CreateFileW(file.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) return std::nullopt;
  return ReadOpened(handle.get());
}

// Whether the file is larger than any settings file that is read. A file that
// cannot be looked at is left to the reader, which fails on it as before.
bool TooLarge(const std::wstring& file) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return false;
  const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  return size > kLargestProfileFile;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD put = 0;
    if (!::WriteFile(file, bytes.data(), wanted, &put, nullptr) || put == 0) return false;
    bytes.remove_prefix(put);
  }
  return true;
}

// A write's temporary file sits beside the settings file, named
// "<name>.<number>.tovrel-tmp". While its writer lives, the writer holds it open and
// lets nobody delete it; one that can be deleted was left by a writer that ended in
// the middle of its write.
constexpr std::wstring_view kTemporarySuffix = L".tovrel-tmp";

std::wstring TemporaryName(const std::wstring& file, unsigned attempt) {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  wchar_t number[40];
  std::swprintf(number, 40, L".%08lX%08llX%02X", ::GetCurrentProcessId(),
                static_cast<unsigned long long>(now.QuadPart) & 0xFFFFFFFFull, attempt);
  return file + number + std::wstring(kTemporarySuffix);
}

bool IsHexDigit(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F') || (c >= L'a' && c <= L'f');
}

// Whether a name in the folder is one of TemporaryName's for this file's name.
bool IsTemporaryOf(std::wstring_view entry, std::wstring_view name) {
  if (entry.size() <= name.size() + 1 + kTemporarySuffix.size()) return false;
  if (::CompareStringOrdinal(entry.data(), static_cast<int>(name.size()), name.data(),
                             static_cast<int>(name.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  const std::wstring_view middle =
      entry.substr(name.size(), entry.size() - name.size() - kTemporarySuffix.size());
  const std::wstring_view suffix = entry.substr(entry.size() - kTemporarySuffix.size());
  return middle.size() == 19 && middle.front() == L'.' &&
         std::all_of(middle.begin() + 1, middle.end(), IsHexDigit) &&
         ::CompareStringOrdinal(suffix.data(), static_cast<int>(suffix.size()),
                                kTemporarySuffix.data(), static_cast<int>(kTemporarySuffix.size()),
                                TRUE) == CSTR_EQUAL;
}

// Removes the temporary files that writers which ended mid-write left beside the
// file. A living writer's file cannot be deleted, so it stays.
void RemoveLeftovers(const std::wstring& file) {
  const std::size_t slash = file.rfind(L'\\');
  if (slash == std::wstring::npos) return;
  const std::wstring folder = file.substr(0, slash + 1);
  const std::wstring name = file.substr(slash + 1);
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = file + L".*" + std::wstring(kTemporarySuffix);
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        IsTemporaryOf(found.cFileName, name)) {
      ::DeleteFileW((folder + found.cFileName).c_str());
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// A new temporary file beside `file`, for this writer alone; its path in `temporary`.
ScopedHandle CreateTemporary(const std::wstring& file, DWORD attributes, std::wstring& temporary) {
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    temporary = TemporaryName(file, attempt);
    HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  attributes, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return ScopedHandle(handle);
    if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return ScopedHandle(INVALID_HANDLE_VALUE);
}

// Replaces the file in one step: the new text goes into a temporary file beside it,
// reaches the disk, and is renamed over the old one, so a full disk, a kill or a
// crash leaves the old file or the new one, never part of either.
bool ReplaceWhole(const std::wstring& file, std::string_view bytes, DWORD oldAttributes) {
  RemoveLeftovers(file);
  // The attributes that say how the player keeps the file stay with it.
  const DWORD kept = oldAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  std::wstring temporary;
  ScopedHandle handle = CreateTemporary(file, kept | FILE_ATTRIBUTE_NORMAL, temporary);
  if (!handle.valid()) return false;
  bool ok = WriteAll(handle.get(), bytes) && ::FlushFileBuffers(handle.get());
  handle.Close();
  ok = ok && ::MoveFileExW(temporary.c_str(), file.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) ::DeleteFileW(temporary.c_str());
  return ok;
}

bool StoreValue(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                const std::wstring& path) {
  if (!CanStore(section, key, value)) return false;
  const std::wstring full = FullPath(path);
  if (full.empty() || full.back() == L'\\') return false;
  const std::wstring file = ExtendedPath(full);
  std::string bytes;
  DWORD attributes = 0;
  switch (ReadForWrite(file, bytes, attributes)) {
    case Opened::Failed:
      return false;
    case Opened::Missing:  // a new file, in a folder that exists
    case Opened::Read:
      break;
  }
  const std::optional<std::string> edited = WithValue(bytes, section, key, value);
  if (!edited) return true;
  // A file that would grow beyond what is read would lose the best it stores.
  if (edited->size() > kLargestProfileFile) return false;
  return ReplaceWhole(file, *edited, attributes);
}

void CopyValue(const std::wstring& value, std::wstring& buffer, std::uint32_t bufferSize) {
  const std::size_t count = std::min<std::size_t>(value.size(), bufferSize - 1);
  std::copy_n(value.begin(), count, buffer.begin());
  buffer[count] = L'\0';
}

}  // namespace

// The system's function reads every file that it can reach, so that files read as
// they always have (narrow text in the system's code page, for one); a path beyond
// its reach is read by the same rules from platform/ProfileText. A file too large to
// be a settings file reads as unreadable, without being read at all.
void ReadProfileValue(const std::wstring& section, const std::wstring& key,
                      std::wstring& buffer, std::uint32_t bufferSize,
                      const std::wstring& path) {
  if (bufferSize == 0) return;
  try {
    if (buffer.size() < bufferSize) buffer.resize(bufferSize, L' ');
    const std::wstring full = FullPath(path);
    if (full.empty() || TooLarge(ExtendedPath(full))) {
      buffer[0] = L'\0';
    } else if (SystemFunctionsReach(full)) {
      ::GetPrivateProfileStringW(section.c_str(), key.c_str(), nullptr, buffer.data(), bufferSize,
                                 path.c_str());
    } else {
      const std::optional<std::string> bytes = ReadWhole(ExtendedPath(full));
      const bool readable = bytes && !IsBlankName(section) && !IsBlankName(key);
      CopyValue(readable ? FindValue(*bytes, section, key) : std::wstring(), buffer, bufferSize);
    }
  } catch (...) {
    if (!buffer.empty()) buffer[0] = L'\0';
  }
}

bool WriteProfileValue(const std::wstring& section, const std::wstring& key,
                       const std::wstring& value, const std::wstring& path) {
  try {
    return StoreValue(section, key, value, path);
  } catch (...) {
    return false;
  }
}

}  // namespace platform::profile
