// The Linux profile functions: the settings file read whole and replaced in one
// step; what its text means and how an entry is set is platform/ProfileText.
#include "platform/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProfileText.h"
#include "platform/gtk/FileName.h"

namespace platform::profile {
namespace {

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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that the caller learns whether the last writes failed.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

enum class ReadResult { Read, Missing, Failed };

// The whole of a regular file. A link, a folder, a device or a pipe in the file's
// place is not read: the settings never lead the program anywhere else.
ReadResult ReadWholeFile(const std::string& path, std::string& bytes, struct stat& info) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadResult::Failed;
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadResult::Failed;
    if (got == 0) return ReadResult::Read;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Makes the folder and its parents, each private to the user. An existing folder is
// fine; a file anywhere on the way is a failure.
bool MakeFolders(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (errno != ENOENT) return false;
  const std::string parent = FolderOf(folder);
  if (parent != folder && !MakeFolders(parent)) return false;
  if (::mkdir(folder.c_str(), 0700) == 0) return true;
  return errno == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Replaces the file in one step: the new text goes into a temporary file in the same
// folder, reaches the disk, and is renamed over the old one, so a crash or a full
// disk leaves either the old file or the new one, never half of it.
bool ReplaceFile(const std::string& path, std::string_view bytes,
                 const std::optional<struct stat>& old) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = FolderOf(path);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "." +
                          name + ".XXXXXX";
  FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) return false;
  const mode_t mode = old ? (old->st_mode & 07777) : 0644;
  bool ok = ::fchmod(file.get(), mode) == 0;
  if (ok && old) {
    // The file keeps its owner where we may give it; where not, the mode still keeps
    // other users out as before.
    [[maybe_unused]] const int owned = ::fchown(file.get(), old->st_uid, old->st_gid);
  }
  ok = ok && WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
  ok = file.Close() && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());  // the rename itself reaches the disk
  return true;
}

// Whether this process may change the file in place, as the Windows functions
// would open it: a file without write permission is not replaced behind its back.
bool MayWrite(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.get() >= 0;
}

std::wstring StoredValue(const std::wstring& section, const std::wstring& key,
                         const std::wstring& path) {
  const std::optional<std::string> fileSystemPath = FileSystemPath(path);
  if (!fileSystemPath || IsBlankName(section) || IsBlankName(key)) return {};
  std::string bytes;
  struct stat info {};
  if (ReadWholeFile(*fileSystemPath, bytes, info) != ReadResult::Read) return {};
  return FindValue(bytes, section, key);
}

bool StoreValue(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                const std::wstring& path) {
  if (!CanStore(section, key, value)) return false;
  const std::optional<std::string> fileSystemPath = FileSystemPath(path);
  if (!fileSystemPath) return false;
  std::string bytes;
  struct stat info {};
  std::optional<struct stat> old;
  switch (ReadWholeFile(*fileSystemPath, bytes, info)) {
    case ReadResult::Failed:
      return false;
    case ReadResult::Missing:
      if (!MakeFolders(FolderOf(*fileSystemPath))) return false;
      break;
    case ReadResult::Read:
      if (!MayWrite(*fileSystemPath)) return false;
      old = info;
      break;
  }
  const std::optional<std::string> edited = WithValue(bytes, section, key, value);
  if (!edited) return true;
  return ReplaceFile(*fileSystemPath, *edited, old);
}

}  // namespace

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
  try {
    return StoreValue(section, key, value, path);
  } catch (...) {
    return false;
  }
}

}  // namespace platform::profile
