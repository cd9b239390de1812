// A store that reads the entry again and may keep it, on Windows: the profile
// functions read and write the file, and a mutex named after the file keeps the
// program's other copies from storing between the read and the write.
#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>

#include "platform/Profile.h"
#include "platform/win32/Native.h"

namespace platform::profile {
namespace {

// One name for every spelling of the path that names the same file in another
// case; hashed, since a mutex's name is limited to MAX_PATH characters.
std::wstring MutexName(const std::wstring& path) {
  std::wstring upper = path;
  if (!upper.empty()) ::CharUpperBuffW(upper.data(), static_cast<DWORD>(upper.size()));
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : upper) {
    hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  }
  wchar_t digits[17];
  std::swprintf(digits, 17, L"%016llx", static_cast<unsigned long long>(hash));
  return L"Local\\Tovrel.settings." + std::wstring(digits);
}

class HeldMutex {
 public:
  explicit HeldMutex(const std::wstring& name)
      : mutex_(::CreateMutexW(nullptr, FALSE, name.c_str())) {
    // An abandoned mutex is held all the same: its last owner ended mid-store.
    const DWORD waited = mutex_ ? ::WaitForSingleObject(mutex_, INFINITE) : WAIT_FAILED;
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~HeldMutex() {
    if (held_) ::ReleaseMutex(mutex_);
    if (mutex_) ::CloseHandle(mutex_);
  }
  HeldMutex(const HeldMutex&) = delete;
  HeldMutex& operator=(const HeldMutex&) = delete;

 private:
  HANDLE mutex_;
  bool held_ = false;
};

}  // namespace

StoreResult WriteProfileValueUnlessKept(const std::wstring& section, const std::wstring& key,
                                        const std::wstring& value, const std::wstring& path,
                                        const std::function<bool(const std::wstring&)>& keeps) {
  const HeldMutex held(MutexName(path));
  if (keeps) {
    constexpr std::uint32_t kBufferSize = 1024;
    std::wstring buffer(kBufferSize, L' ');
    ReadProfileValue(section, key, buffer, kBufferSize, path);
    if (keeps(buffer.substr(0, buffer.find(L'\0')))) return StoreResult::Kept;
  }
  return WriteProfileValue(section, key, value, path) ? StoreResult::Stored : StoreResult::Failed;
}

}  // namespace platform::profile
