#include "platform/Profile.h"

#include "platform/win32/Native.h"

namespace platform::profile {

// The wide functions, so that a path with characters outside the ANSI code page
// works; a new file is still written as ANSI text, a UTF-16 one stays UTF-16.
void ReadProfileValue(const std::wstring& section, const std::wstring& key,
                      std::wstring& buffer, std::uint32_t bufferSize,
                      const std::wstring& path) {
  if (buffer.size() < bufferSize) buffer.resize(bufferSize, L' ');
  ::GetPrivateProfileStringW(section.c_str(), key.c_str(), nullptr, buffer.data(), bufferSize,
                             path.c_str());
}

bool WriteProfileValue(const std::wstring& section, const std::wstring& key,
                       const std::wstring& value, const std::wstring& path) {
  return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(),
                                      path.c_str()) != 0;
}

}  // namespace platform::profile
