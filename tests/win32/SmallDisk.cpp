#include "tests/win32/SmallDisk.h"

#include "platform/win32/Native.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/Text.h"
#include "tests/TestSupport.h"
#include "tests/win32/GameProcess.h"

namespace testing_support {

std::wstring Extended(const std::filesystem::path& path) { return L"\\\\?\\" + path.wstring(); }

namespace {

// Removes path and everything under it, deepest first, through the extended form of
// each path, so that folders beyond MAX_PATH go too; read-only files included.
void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((Extended(path) + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring child = path + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(child);
      } else {
        ::SetFileAttributesW(Extended(child).c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(Extended(child).c_str());
      }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  ::RemoveDirectoryW(Extended(path).c_str());
}

}  // namespace

// Wine's process ids are small and come again in every run, so the name also
// carries the clock, and a name that exists already (a run that was killed left
// it) is passed over: the folder is always a new, empty one.
UnixTempFolder::UnixTempFolder(const std::wstring& hint) {
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  for (int attempt = 0;; ++attempt) {
    unix_ = L"/tmp/tovrel_" + hint + L"_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
            std::to_wstring(now.QuadPart) + L"_" + std::to_wstring(attempt);
    std::wstring windows = L"Z:" + unix_;
    for (wchar_t& c : windows) {
      if (c == L'/') c = L'\\';
    }
    path_ = windows;
    if (::CreateDirectoryW(windows.c_str(), nullptr) ||
        ::GetLastError() != ERROR_ALREADY_EXISTS || attempt >= 100) {
      break;
    }
  }
}

UnixTempFolder::~UnixTempFolder() { RemoveTree(path_.wstring()); }

SmallDisk::SmallDisk(const UnixTempFolder& folder, int kibibytes) : folder_(folder) {
  RunUnixProgram(L"/bin/mount",
                 L"-t tmpfs -o size=" + std::to_wstring(kibibytes) + L"k tmpfs " + folder.Unix());
  mounted_ = WaitForMount(true);
}

SmallDisk::~SmallDisk() {
  if (!mounted_) return;
  RunUnixProgram(L"/bin/umount", L"-l " + folder_.Unix());
  WaitForMount(false);
}

void SmallDisk::Fill() {
  HANDLE filler = ::CreateFileW((folder_.Path() / L"filler").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const std::string block(4096, 'f');
  // Whole pages first, then ever smaller pieces into the last one.
  for (DWORD size = 4096; size > 0; size /= 2) {
    DWORD put = 0;
    while (::WriteFile(filler, block.data(), size, &put, nullptr) && put == size) {
    }
  }
  ::CloseHandle(filler);
}

// Whether the disk comes to be mounted (or gone) within five seconds: Wine gives no
// handle to wait for a Unix program with, so the system's table of mounts is read.
bool SmallDisk::WaitForMount(bool mounted) const {
  const std::string entry = " " + platform::ToUtf8(folder_.Unix()) + " tmpfs ";
  for (int i = 0; i < 100; ++i) {
    if ((ReadFileBytes(L"Z:\\proc\\mounts").find(entry) != std::string::npos) == mounted) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace testing_support
