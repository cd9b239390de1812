#pragma once
// Files of the program's own among other users' (the settings file, the font
// cache): found by walking their path one name at a time from folder descriptors,
// noting whether anybody but this user and root could have steered the walk or can
// change the folder; read whole; replaced in one step.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform::gtk {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Whether a user is this process's own or root's, whom the process has to trust
// anyway.
bool IsTrustedOwner(uid_t owner);

// Whether somebody but this user could write to what the status describes: others,
// or a group that is not the user's own private one.
bool OthersMayWrite(const struct stat& status);

// Where a file is: an open folder (O_PATH) and the file's name in it. The file
// itself need not exist.
struct Location {
  FileDescriptor folder{-1};
  std::string name;
  // Whether nobody but this user and root could have steered the way here or can
  // change the folder: only then is the file replaced.
  bool trusted = true;
};

// Walks the path to the folder that holds the file, following links on the way and
// at the end as the kernel's rule for links in shared folders allows.
// `makeFolders` makes missing folders, private to the user, while no link has been
// followed and only in trusted folders. Nothing for a path that cannot be walked.
std::optional<Location> Locate(const std::string& path, bool makeFolders);

enum class ReadResult { Read, Missing, Failed };

// The whole of a regular file of at most `largest` bytes, and its status.
ReadResult ReadWholeFile(const Location& where, std::string& bytes, struct stat& info,
                         std::uint64_t largest);

bool Lock(int fd, int how);

// Removes the temporary files that earlier replacements of the file left behind
// and that no writer holds any more. `folder` is open for reading and locked.
void RemoveLeftovers(int folder, const std::string& name);

// Replaces the file in one step, through a temporary file in the same folder that
// reaches the disk before it is renamed over the file. `folder` is open for
// reading. A new file gets what the umask leaves of `newMode`; an existing one
// (`old`) keeps its permissions and, where we may give it, its owner.
bool ReplaceFile(int folder, const std::string& name, std::string_view bytes,
                 const std::optional<struct stat>& old, mode_t newMode = 0666);

// The user's home: $HOME where it is an absolute path, else the account's home
// from the user database, else "/".
std::string HomeFolder();

// A seam for tests: runs when a replacement's temporary file is complete, just
// before its rename, while the folder is locked; nullptr runs nothing.
void SetBeforeRename(void (*hook)());

}  // namespace platform::gtk
