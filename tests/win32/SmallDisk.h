#pragma once
// Folders for the Windows tests that Unix programs reach too, and a small disk of
// its own mounted at one, to fill up.
#include <filesystem>
#include <string>

namespace testing_support {

// The path of a Windows file as the system's functions take it at any length.
std::wstring Extended(const std::filesystem::path& path);

// A new folder under /tmp, which Wine shows on drive Z:, so that a Unix program
// (mount) reaches it by its Unix path; removed with everything in it at the end.
class UnixTempFolder {
 public:
  explicit UnixTempFolder(const std::wstring& hint);
  ~UnixTempFolder();
  UnixTempFolder(const UnixTempFolder&) = delete;
  UnixTempFolder& operator=(const UnixTempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }  // "Z:\tmp\..."
  const std::wstring& Unix() const { return unix_; }            // "/tmp/..."

 private:
  std::wstring unix_;
  std::filesystem::path path_;
};

// A tmpfs of the given size mounted at the folder for as long as the object lives.
// Mounting needs root: Mounted() says whether it worked.
class SmallDisk {
 public:
  SmallDisk(const UnixTempFolder& folder, int kibibytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }

  // Writes the file "filler" on the disk until the disk holds no more.
  void Fill();

 private:
  bool WaitForMount(bool mounted) const;

  const UnixTempFolder& folder_;
  bool mounted_ = false;
};

}  // namespace testing_support
