// A second program at the settings file, for the Windows settings tests: one that
// stores bests through the game's own path into the settings file beside itself,
// reads the best from there and stores one more, or holds a file open as an editor
// or a backup program would.
//
//   tovrel_settings_writer store <first> <last>
//       stores first, first + 1, ... last; prints "stored <n>" after each; ends
//       with 0 once all are stored, with 1 at the first that is not
//   tovrel_settings_writer increment
//       reads the best and stores the next number, as a game that scores one more
//       would
//   tovrel_settings_writer hold <file> <read|readwrite|none>
//       opens the file letting others read it, read and write it, or do nothing
//       with it; prints "held" and keeps it until it is ended
#include "platform/win32/Native.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Text.h"
#include "rgn/mod_RGN_Proc.h"

namespace {

std::wstring Wide(const char* text) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
  return wide;
}

int Store(long first, long last) {
  for (long best = first; best <= last; ++best) {
    if (!mod_RGN_Proc::WriteIniValue(L"DATA", L"HIGHSCORE", std::to_wstring(best))) return 1;
    std::printf("stored %ld\n", best);
    std::fflush(stdout);
  }
  return 0;
}

int Hold(const char* file, const char* share) {
  const DWORD mode = std::strcmp(share, "read") == 0        ? FILE_SHARE_READ
                     : std::strcmp(share, "readwrite") == 0 ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                                            : 0;
  HANDLE held = ::CreateFileW(Wide(file).c_str(), GENERIC_READ, mode, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  std::printf("held\n");
  std::fflush(stdout);
  ::Sleep(120000);
  ::CloseHandle(held);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "store") == 0) {
    return Store(std::atol(argv[2]), std::atol(argv[3]));
  }
  if (argc == 2 && std::strcmp(argv[1], "increment") == 0) {
    const std::wstring stored = mod_RGN_Proc::ReadIniValue(L"DATA", L"HIGHSCORE");
    const long best = platform::CLng(platform::Val(stored));
    return Store(best + 1, best + 1);
  }
  if (argc == 4 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: tovrel_settings_writer store <first> <last> | increment | "
               "hold <file> <read|readwrite|none>\n");
  return 2;
}
