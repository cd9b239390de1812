// Reads the best score from settings files through the game's own path on
// Windows, and stores a new one through Windows' own WritePrivateProfileStringW,
// for the Linux test that compares the settings text's rules with the system's
// profile functions on the same files (tests/gtk/profile_differential_test.cpp).
// The game itself stores through those rules on Windows too, so the system's
// function is the reference here.
//
//   tovrel_profile_probe <best or -> <folder> <count>
//
// For each file <folder>\<i>\Tovrel.ini (i from 0 to count - 1) one line:
//   <i> <raw> <text> <number> <stored>
// raw: the buffer the profile function filled, up to its NUL; text: what the game
// reads (trimmed); both as UTF-16 units in hexadecimal joined by ".", "-" when
// empty. number: the high score the game takes from text. stored: after the read,
// 1 when Windows' function stored <best>, 0 when it failed, - when no best was given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/Native.h"

#include "platform/Profile.h"
#include "platform/Text.h"
#include "rgn/mod_RGN_Proc.h"

namespace {

std::string Units(const std::wstring& text) {
  if (text.empty()) return "-";
  std::string out;
  for (wchar_t c : text) {
    char unit[8];
    std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : ".",
                  static_cast<unsigned>(static_cast<std::uint16_t>(c)));
    out += unit;
  }
  return out;
}

std::wstring Wide(const char* text) {
  std::wstring wide;
  for (; *text; ++text) wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tovrel_profile_probe <best or -> <folder> <count>\n");
    return 2;
  }
  const std::wstring best = Wide(argv[1]);
  const std::wstring folder = Wide(argv[2]);
  const int count = std::atoi(argv[3]);
  for (int i = 0; i < count; ++i) {
    const std::wstring path = folder + L"\\" + platform::ToText(i) + L"\\Tovrel.ini";
    std::wstring buffer(512, L' ');
    platform::profile::ReadProfileValue(L"DATA", L"HIGHSCORE", buffer, 511, path);
    const std::wstring raw = buffer.substr(0, buffer.find(L'\0'));
    const std::wstring text = mod_RGN_Proc::ReadIniFile(path, L"DATA", L"HIGHSCORE");
    const std::int32_t number = platform::CLng(platform::Val(text));
    const char* stored = "-";
    if (best != L"-") {
      stored = ::WritePrivateProfileStringW(L"DATA", L"HIGHSCORE", best.c_str(), path.c_str())
                   ? "1"
                   : "0";
    }
    std::printf("%d %s %s %d %s\n", i, Units(raw).c_str(), Units(text).c_str(),
                static_cast<int>(number), stored);
  }
  return 0;
}
