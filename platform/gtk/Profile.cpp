// The Linux profile functions: the settings file read whole and replaced in one
// step; what its text means and how an entry is set is platform/ProfileText.
#include "platform/Profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProfileText.h"
#include "platform/Text.h"
#include "platform/gtk/FileName.h"
#include "platform/gtk/ProfileSeam.h"

namespace platform::profile {
namespace {

void (*beforeRename)() = nullptr;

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

// The whole of a regular file, `path` being no link (see ResolveLinks). A folder, a
// device or a pipe in the file's place is not read, and a pipe never blocks.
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

// A write's temporary file: ".<name>.tmp.<pid>" in the file's folder. The pid makes
// it this process's own, so two games storing at once never share one, and a later
// write can tell a leftover (its process is gone, killed mid-write say) from a
// write still under way.
std::string TemporaryPrefix(const std::string& name) { return "." + name + ".tmp."; }

std::string TemporaryName(const std::string& name, pid_t pid) {
  return TemporaryPrefix(name) + std::to_string(pid);
}

// The pid of a temporary file's name, or 0 for any other name.
pid_t TemporaryOwner(std::string_view entry, const std::string& name) {
  const std::string prefix = TemporaryPrefix(name);
  if (entry.substr(0, prefix.size()) != prefix || entry.size() == prefix.size() ||
      entry.size() > prefix.size() + 9) {
    return 0;
  }
  pid_t pid = 0;
  for (char c : entry.substr(prefix.size())) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Removes the temporary files that earlier writes of the file left behind: those of
// this user whose process no longer runs. Only regular files are removed, and only
// by their name in this folder, never through a link.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) return;
  while (const dirent* entry = ::readdir(directory)) {
    const pid_t owner = TemporaryOwner(entry->d_name, name);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to ask
    struct stat info {};
    if (::fstatat(::dirfd(directory), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
      ::unlinkat(::dirfd(directory), entry->d_name, 0);
    }
  }
  ::closedir(directory);
}

// This process's temporary file, new and empty. One of its own name can only be a
// leftover of this process or of a dead one with the same pid, so it is replaced.
int CreateTemporary(const std::string& temporary) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temporary.c_str(), flags, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0) {
    fd = ::open(temporary.c_str(), flags, 0600);
  }
  return fd;
}

// Replaces the file in one step: the new text goes into a temporary file in the same
// folder, reaches the disk, and is renamed over the old one, so a crash or a full
// disk leaves either the old file or the new one, never half of it. `path` is no
// link: a link to the file stays as it is and leads to the new file.
bool ReplaceFile(const std::string& path, std::string_view bytes,
                 const std::optional<struct stat>& old) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = FolderOf(path);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  RemoveLeftovers(folder, name);
  const std::string temporary = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) +
                                TemporaryName(name, ::getpid());
  FileDescriptor file(CreateTemporary(temporary));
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
  if (ok && beforeRename) beforeRename();
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());  // the rename itself reaches the disk
  return true;
}

// The path of what a chain of symbolic links at `path` leads to, each relative
// target taken from its link's folder; `path` itself when it is no link. The end
// need not exist. Nothing for a loop, a chain too long, or a link that cannot be
// read.
std::optional<std::string> ResolveLinks(std::string path, bool& wasLink) {
  wasLink = false;
  for (int hops = 0; hops <= 40; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) return path;
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
    wasLink = true;
  }
  return std::nullopt;
}

// Whether this process may change the file in place, as the Windows functions
// would open it: a file without write permission is not replaced behind its back.
bool MayWrite(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  return file.get() >= 0;
}

std::wstring StoredValue(const std::wstring& section, const std::wstring& key,
                         const std::wstring& path) {
  const std::optional<std::string> named = FileSystemPath(path);
  if (!named || IsBlankName(section) || IsBlankName(key)) return {};
  bool wasLink = false;
  const std::optional<std::string> fileSystemPath = ResolveLinks(*named, wasLink);
  if (!fileSystemPath) return {};
  std::string bytes;
  struct stat info {};
  if (ReadWholeFile(*fileSystemPath, bytes, info) != ReadResult::Read) return {};
  return FindValue(bytes, section, key);
}

bool StoreValue(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                const std::wstring& path) {
  if (!CanStore(section, key, value)) return false;
  const std::optional<std::string> named = FileSystemPath(path);
  if (!named) return false;
  // A link (a dotfile manager's, say) is followed to its file, which is replaced
  // where it lies; a link to no file yet makes that file, in a folder that exists.
  bool wasLink = false;
  const std::optional<std::string> fileSystemPath = ResolveLinks(*named, wasLink);
  if (!fileSystemPath) return false;
  std::string bytes;
  struct stat info {};
  std::optional<struct stat> old;
  switch (ReadWholeFile(*fileSystemPath, bytes, info)) {
    case ReadResult::Failed:
      return false;
    case ReadResult::Missing:
      if (!wasLink && !MakeFolders(FolderOf(*fileSystemPath))) return false;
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

void SetBeforeRename(void (*hook)()) { beforeRename = hook; }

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
