// Files of the program's own that it reads and replaces safely among other users:
// the path walked as the kernel walks it, each step checked for whether somebody
// else could change it, a file read whole, and a file replaced in one step under
// its folder's lock. The settings file and the font cache both live by these rules.
#include "platform/gtk/TrustedFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::gtk {
namespace {

void (*beforeRename)() = nullptr;

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// --- Finding the file ---------------------------------------------------------
//
// The path is walked one name at a time from folder descriptors, as the kernel
// walks it, so that the folder finally written to is the one that was checked.
// A symbolic link is followed by the kernel's own rule for links in shared
// folders, whatever the system's setting for it: in a folder that is sticky and
// writable by everybody, only a link of this user or of the folder's owner leads
// anywhere. Each step also notes whether somebody else could change it.

// Whether a user is this process's own or root's, whom the process has to trust
// anyway.
bool IsTrustedOwner(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

namespace {

// Whether the group is the user's own private one (its name and gid are the user's,
// and it lists nobody else), as user-private-group systems give each user, where
// a umask of 002 makes folders writable by the group.
bool IsOwnPrivateGroup(gid_t gid) {
  const passwd* user = ::getpwuid(::geteuid());
  if (user == nullptr || user->pw_gid != gid) return false;
  const std::string userName = user->pw_name;
  const group* found = ::getgrgid(gid);
  if (found == nullptr || userName != found->gr_name) return false;
  for (char** member = found->gr_mem; *member != nullptr; ++member) {
    if (userName != *member) return false;
  }
  return true;
}

}  // namespace

bool OthersMayWrite(const struct stat& folder) {
  if ((folder.st_mode & S_IWOTH) != 0) return true;
  return (folder.st_mode & S_IWGRP) != 0 && !IsOwnPrivateGroup(folder.st_gid);
}

namespace {

// Whether nobody but this user and root can create, rename or remove names in the
// folder: the only kind of folder a file is replaced in.
bool IsTrustedFolder(const struct stat& folder) {
  return IsTrustedOwner(folder.st_uid) && !OthersMayWrite(folder);
}

// Whether an entry of a folder stays what it is while it is used: the folder is
// trusted, or it is a trusted sticky one (as /tmp) and the entry is this user's or
// root's, which nobody else may then rename or remove.
bool IsTrustedEntry(const struct stat& folder, const struct stat& entry) {
  if (IsTrustedFolder(folder)) return true;
  return IsTrustedOwner(folder.st_uid) && (folder.st_mode & S_ISVTX) != 0 &&
         IsTrustedOwner(entry.st_uid);
}

// The kernel's rule for following a link (fs.protected_symlinks).
bool MayFollowLink(const struct stat& folder, const struct stat& link) {
  const mode_t shared = S_ISVTX | S_IWOTH;
  if ((folder.st_mode & shared) != shared) return true;
  return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

std::vector<std::string> Names(std::string_view path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) names.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return names;
}

int OpenFolder(int at, const char* name) {
  return ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::optional<std::string> ReadLink(int folder, const std::string& name, off_t size) {
  std::string target(static_cast<std::size_t>(size > 0 ? size : 255) + 1, '\0');
  const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(length));
  return target;
}

}  // namespace

// Walks the path to the folder that holds the file, following links on the way and
// at the end. `makeFolders` makes missing folders, private to the user, while no
// link has been followed and only in trusted folders: a link never leads to
// folders being made. Nothing for a path that cannot be walked: a file where a
// folder should be, a link that may not be followed, a loop or a chain of more
// than 40 links.
std::optional<Location> Locate(const std::string& path, bool makeFolders) {
  Location where;
  where.folder = FileDescriptor(OpenFolder(AT_FDCWD, path.front() == '/' ? "/" : "."));
  if (where.folder.get() < 0) return std::nullopt;
  std::vector<std::string> pending = Names(path);
  std::reverse(pending.begin(), pending.end());  // the next name last
  bool followedLink = false;
  int links = 0;
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    const bool last = pending.empty();
    struct stat folder {};
    if (::fstat(where.folder.get(), &folder) != 0) return std::nullopt;
    struct stat entry {};
    if (::fstatat(where.folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return std::nullopt;
      if (last) {
        where.name = name;
        where.trusted = where.trusted && IsTrustedFolder(folder);
        return where;
      }
      const bool mayMake =
          makeFolders && !followedLink && where.trusted && IsTrustedFolder(folder);
      if (!mayMake) return std::nullopt;
      if (::mkdirat(where.folder.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
      }
      if (::fstatat(where.folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
      }
    }
    if (!IsTrustedEntry(folder, entry)) where.trusted = false;
    if (S_ISLNK(entry.st_mode)) {
      if (++links > 40 || !MayFollowLink(folder, entry)) return std::nullopt;
      const std::optional<std::string> target =
          ReadLink(where.folder.get(), name, entry.st_size);
      if (!target) return std::nullopt;
      if (target->front() == '/') {
        where.folder = FileDescriptor(OpenFolder(AT_FDCWD, "/"));
        if (where.folder.get() < 0) return std::nullopt;
      }
      std::vector<std::string> names = Names(*target);
      if (names.empty()) names.emplace_back(".");  // a link to "/"
      pending.insert(pending.end(), names.rbegin(), names.rend());
      followedLink = true;
      continue;
    }
    if (last) {
      where.name = name;
      where.trusted = where.trusted && IsTrustedFolder(folder);
      return where;
    }
    if (!S_ISDIR(entry.st_mode)) return std::nullopt;
    FileDescriptor next(OpenFolder(where.folder.get(), name.c_str()));
    struct stat opened {};
    if (next.get() < 0 || ::fstat(next.get(), &opened) != 0 || opened.st_ino != entry.st_ino ||
        opened.st_dev != entry.st_dev) {
      return std::nullopt;  // changed under the walk
    }
    where.folder = std::move(next);
  }
  return std::nullopt;
}

// --- Reading ---------------------------------------------------------------------

// A folder, a device or a pipe in the file's place is not read, and a pipe never
// blocks; a larger file is none that the program wrote and is not read either.
ReadResult ReadWholeFile(const Location& where, std::string& bytes, struct stat& info,
                         std::uint64_t largest) {
  FileDescriptor file(::openat(where.folder.get(), where.name.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return ReadResult::Failed;
  if (static_cast<std::uint64_t>(info.st_size) > largest) return ReadResult::Failed;
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadResult::Failed;
    if (got == 0) return ReadResult::Read;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > largest) return ReadResult::Failed;  // it grew meanwhile
  }
}

// --- Writing ---------------------------------------------------------------------

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

bool Lock(int fd, int how) {
  while (::flock(fd, how) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

namespace {

// A write's temporary file: ".<name>.tovrel-" and six random letters or digits, in
// the file's folder. The name cannot be foreseen, so nobody can take it first.
const char kTemporaryMark[] = ".tovrel-";
constexpr std::size_t kRandomLetters = 6;
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string TemporaryPrefix(const std::string& name) { return "." + name + kTemporaryMark; }

bool IsTemporaryName(std::string_view entry, const std::string& name) {
  const std::string prefix = TemporaryPrefix(name);
  if (entry.size() != prefix.size() + kRandomLetters || entry.substr(0, prefix.size()) != prefix) {
    return false;
  }
  const std::string_view letters(kLetters, sizeof kLetters - 1);
  return entry.substr(prefix.size()).find_first_not_of(letters) == std::string_view::npos;
}

std::optional<std::string> RandomTemporaryName(const std::string& name) {
  unsigned char random[kRandomLetters];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    return std::nullopt;
  }
  std::string temporary = TemporaryPrefix(name);
  for (unsigned char byte : random) temporary += kLetters[byte % (sizeof kLetters - 1)];
  return temporary;
}

}  // namespace

// Removes the temporary files that earlier writes of the file left behind (a
// writer killed mid-write, say): regular files of this user, of the temporary
// files' naming, that no writer holds locked. A writer locks its file for as long
// as it lives, in whatever pid namespace it runs.
void RemoveLeftovers(int folder, const std::string& name) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* directory = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!directory) {
    if (listing >= 0) ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(directory)) {
    if (!IsTemporaryName(entry->d_name, name)) continue;
    FileDescriptor file(::openat(folder, entry->d_name,
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(directory);
}

namespace {

// A new temporary file of the write, locked. `mode` is what open gives a new file:
// the user's umask takes from it.
std::optional<std::string> CreateTemporary(int folder, const std::string& name, mode_t mode,
                                           FileDescriptor& file) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::optional<std::string> temporary = RandomTemporaryName(name);
    if (!temporary) return std::nullopt;
    file = FileDescriptor(::openat(folder, temporary->c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (file.get() >= 0) {
      if (Lock(file.get(), LOCK_EX)) return temporary;
      ::unlinkat(folder, temporary->c_str(), 0);
      return std::nullopt;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Replaces the file in one step: the new text goes into a temporary file in the same
// folder, reaches the disk, and is renamed over the old one, so a crash or a full
// disk leaves either the old file or the new one, never half of it. `folder` is
// open for reading.
bool ReplaceFile(int folder, const std::string& name, std::string_view bytes,
                 const std::optional<struct stat>& old, mode_t newMode) {
  FileDescriptor file(-1);
  const std::optional<std::string> temporary =
      CreateTemporary(folder, name, old ? 0600 : newMode, file);
  if (!temporary) return false;
  bool ok = true;
  if (old) {
    ok = ::fchmod(file.get(), old->st_mode & 0777) == 0;
    [[maybe_unused]] const int owned = ::fchown(file.get(), old->st_uid, old->st_gid);
  }
  ok = ok && WriteAll(file.get(), bytes) && ::fsync(file.get()) == 0;
  if (ok && beforeRename) beforeRename();
  ok = ok && ::renameat(folder, temporary->c_str(), folder, name.c_str()) == 0;
  if (!ok) {
    ::unlinkat(folder, temporary->c_str(), 0);
    return false;
  }
  ::fsync(folder);  // the rename itself reaches the disk
  return true;  // the temporary file, now the file, stays locked until it is closed
}

void SetBeforeRename(void (*hook)()) { beforeRename = hook; }

}  // namespace platform::gtk
