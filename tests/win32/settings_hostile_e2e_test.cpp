// The real Tovrel.exe started beside settings files that are no ordinary ini text:
// it comes up as its strip all the same, quietly, and leaves the file alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/win32/GameProcess.h"
#include "tests/TestSupport.h"

using namespace testing_support;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

std::string Utf16WithByteOrderMark(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  return bytes;
}

// About 10 MB of log lines in a section of their own.
std::string Filler() {
  std::string text = "[LOG]\r\n";
  for (int i = 0; i < 105000; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "E%06d=", i);
    text += key + std::string(90, static_cast<char>('a' + i % 26)) + "\r\n";
  }
  return text;
}

}  // namespace

TEST(HostileSettingsEndToEnd, TheGameStartsBesideAnyOfThem) {
  const std::string data = "[DATA]\r\nHIGHSCORE=321\r\n";
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // none: a folder named Tovrel.ini
  } cases[] = {
      {"empty file", ""s},
      {"binary and NUL bytes",
       "\x01\x02\x7f\x80\xfe\xff\0\0\r\n[DATA]\r\nHIGHSCORE=9\0\x01\x02\r\n"s},
      {"UTF-16LE with byte-order mark",
       Utf16WithByteOrderMark(L"[OTHER]\r\nNOTE=プレイヤー\r\n[DATA]\r\nHIGHSCORE=345\r\n")},
      {"10 MB, DATA at the end", Filler() + data},
      {"10 MB, DATA at the start", data + Filler()},
      {"a folder in its place", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder(L"hostile");
    const std::filesystem::path settings = folder.Path() / L"Tovrel.ini";
    if (c.bytes) {
      WriteFileBytes(settings, *c.bytes);
    } else {
      std::filesystem::create_directory(settings);
    }
    GameProcess game(folder.Path());
    // Even the 10 MB files come up in well under a second under Wine.
    ASSERT_NE(game.WaitForStrip(15s), nullptr) << "no game strip within 15 s";
    EXPECT_TRUE(game.Running());
    EXPECT_EQ(game.VisibleWindows().size(), 1u) << "the strip alone, no message";
    if (c.bytes) {
      EXPECT_TRUE(ReadFileBytes(settings) == *c.bytes) << "starting changed the file";
    } else {
      EXPECT_TRUE(std::filesystem::is_directory(settings));
    }
  }
}

// A settings file of gigabytes, sparse, as a mistake or an attack leaves one: it is
// not read, so the strip comes up as quickly as beside any other file, and starting
// leaves it as it was.
TEST(HostileSettingsEndToEnd, AFileOfGigabytesIsNotReadAtStartUp) {
  const std::string head = "[DATA]\r\nHIGHSCORE=321\r\n";
  const LONGLONG size = 1536LL * 1024 * 1024;
  TempFolder folder(L"hostile_huge");
  const std::filesystem::path settings = folder.Path() / L"Tovrel.ini";
  {
    HANDLE file = ::CreateFileW(settings.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    ::WriteFile(file, head.data(), static_cast<DWORD>(head.size()), &put, nullptr);
    LARGE_INTEGER end{};
    end.QuadPart = size;
    ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    ASSERT_TRUE(::SetEndOfFile(file));
    ::CloseHandle(file);
  }
  GameProcess game(folder.Path());
  ASSERT_NE(game.WaitForStrip(15s), nullptr) << "no game strip within 15 s";
  EXPECT_TRUE(game.Running());
  EXPECT_EQ(game.VisibleWindows().size(), 1u) << "the strip alone, no message";
  EXPECT_EQ(std::filesystem::file_size(settings), static_cast<std::uintmax_t>(size));
  std::string start(head.size(), '\0');
  HANDLE file = ::CreateFileW(settings.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD got = 0;
  ::ReadFile(file, start.data(), static_cast<DWORD>(start.size()), &got, nullptr);
  ::CloseHandle(file);
  EXPECT_EQ(start, head) << "starting changed the file";
}
