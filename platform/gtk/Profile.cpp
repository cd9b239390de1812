// The Linux profile functions: the settings file found the way the kernel would
// find it, read whole, and replaced in one step under a lock; what its text means
// and how an entry is set is platform/ProfileText.
#include "platform/Profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ProfileText.h"
#include "platform/Text.h"
#include "platform/gtk/FileName.h"
#include "platform/gtk/ProfileSeam.h"
#include "platform/gtk/TrustedFile.h"

namespace platform::profile {
namespace {

using gtk::FileDescriptor;
using gtk::Location;
using gtk::ReadResult;

// The path in the file system's encoding (UTF-8, and the bytes of a name that is not
// UTF-8 as they were: gtk::FromFileName); nothing for a path that the file system
// could not name exactly (empty, or with a NUL that would cut it short).
std::optional<std::string> FileSystemPath(const std::wstring& path) {
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return std::nullopt;
  std::string bytes;
  for (wchar_t c : path) {
    if (gtk::IsEscapedByte(c)) {
      bytes += static_cast<char>(c - gtk::kEscapedBytes);
    } else {
      AppendUtf8(bytes, static_cast<char32_t>(c));
    }
  }
  if (bytes.back() == '/') return std::nullopt;
  return bytes;
}

// Whether this process may change the file in place, as the Windows functions
// would open it: a file without write permission is not replaced behind its back.
bool MayWrite(const Location& where) {
  FileDescriptor file(::openat(where.folder.get(), where.name.c_str(),
                               O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.get() >= 0;
}

std::wstring StoredValue(const std::wstring& section, const std::wstring& key,
                         const std::wstring& path) {
  const std::optional<std::string> named = FileSystemPath(path);
  if (!named || IsBlankName(section) || IsBlankName(key)) return {};
  const std::optional<Location> where = gtk::Locate(*named, false);
  if (!where) return {};
  std::string bytes;
  struct stat info {};
  if (gtk::ReadWholeFile(*where, bytes, info, kLargestProfileFile) != ReadResult::Read) return {};
  return FindValue(bytes, section, key);
}

using Keeps = std::function<bool(const std::wstring&)>;

// A link (a dotfile manager's, say) is followed to its file, which is replaced where
// it lies; a link to no file yet makes that file, in a folder that exists. The file
// is read again and replaced while the folder is locked against every other writer,
// so that no write is lost between another's reading and its rename. A file that
// may not be replaced is still read, so that a value it keeps is kept.
StoreResult StoreValue(const std::wstring& section, const std::wstring& key,
                       const std::wstring& value, const std::wstring& path, const Keeps& keeps) {
  const auto keptOr = [&](const std::string& bytes, StoreResult otherwise) {
    return keeps && keeps(FindValue(bytes, section, key)) ? StoreResult::Kept : otherwise;
  };
  if (!CanStore(section, key, value)) return StoreResult::Failed;
  const std::optional<std::string> named = FileSystemPath(path);
  if (!named) return StoreResult::Failed;
  const std::optional<Location> where = gtk::Locate(*named, true);
  if (!where) return StoreResult::Failed;
  std::string bytes;
  struct stat info {};
  if (!where->trusted) {
    const bool read =
        gtk::ReadWholeFile(*where, bytes, info, kLargestProfileFile) == ReadResult::Read;
    return read ? keptOr(bytes, StoreResult::Failed) : StoreResult::Failed;
  }
  FileDescriptor folder(
      ::openat(where->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0 || !gtk::Lock(folder.get(), LOCK_EX)) return StoreResult::Failed;
  gtk::RemoveLeftovers(folder.get(), where->name);
  std::optional<struct stat> old;
  switch (gtk::ReadWholeFile(*where, bytes, info, kLargestProfileFile)) {
    case ReadResult::Failed:
      return StoreResult::Failed;
    case ReadResult::Missing:
      break;
    case ReadResult::Read:
      old = info;
      break;
  }
  if (keptOr(bytes, StoreResult::Stored) == StoreResult::Kept) return StoreResult::Kept;
  if (old && !MayWrite(*where)) return StoreResult::Failed;
  const std::optional<std::string> edited = WithValue(bytes, section, key, value);
  if (!edited) return StoreResult::Stored;  // it holds that value already
  if (edited->size() > kLargestProfileFile) return StoreResult::Failed;  // unreadable then
  return gtk::ReplaceFile(folder.get(), where->name, *edited, old) ? StoreResult::Stored
                                                              : StoreResult::Failed;
}

}  // namespace

void SetBeforeRename(void (*hook)()) { gtk::SetBeforeRename(hook); }

// Both entry points keep whatever goes wrong inside, memory for a huge file
// included, from reaching the game: a read gives empty text, a write false.
void ReadProfileValue(const std::wstring& section, const std::wstring& key,
                      std::wstring& buffer, std::uint32_t bufferSize,
                      const std::wstring& path) {
  if (bufferSize == 0) return;
  try {
    if (buffer.size() < bufferSize) buffer.resize(bufferSize, L' ');
    const std::wstring value = StoredValue(section, key, path);
    const std::size_t count = std::min<std::size_t>(value.size(), bufferSize - 1);
    std::copy_n(value.begin(), count, buffer.begin());
    buffer[count] = L'\0';
  } catch (...) {
    if (!buffer.empty()) buffer[0] = L'\0';
  }
}

bool WriteProfileValue(const std::wstring& section, const std::wstring& key,
                       const std::wstring& value, const std::wstring& path) {
  return WriteProfileValueUnlessKept(section, key, value, path, nullptr) == StoreResult::Stored;
}

StoreResult WriteProfileValueUnlessKept(const std::wstring& section, const std::wstring& key,
                                        const std::wstring& value, const std::wstring& path,
                                        const std::function<bool(const std::wstring&)>& keeps) {
  try {
    return StoreValue(section, key, value, path, keeps);
  } catch (...) {
    return StoreResult::Failed;
  }
}

}  // namespace platform::profile
