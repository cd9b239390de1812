// Storing the best on Windows where the write can go wrong: a full disk, a file that
// may not or cannot be written, another program holding it, a writer killed in the
// middle, a file too large to be a settings file, and a folder deeper than 260
// characters. A write either stores the new file whole and says so, or leaves the
// old file as it was and says that it did not store.
#include <gtest/gtest.h>

#include "platform/win32/Native.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/Form1.h"
#include "platform/Profile.h"
#include "platform/ProfileText.h"
#include "platform/Text.h"
#include "platform/win32/Executable.h"
#include "rgn/mod_RGN_Proc.h"
#include "tests/GameFixture.h"
#include "tests/TestSupport.h"
#include "tests/win32/GameProcess.h"
#include "tests/win32/SmallDisk.h"

using namespace std::chrono_literals;
using testing_support::ReadFileBytes;
using testing_support::SmallDisk;
using testing_support::UnixTempFolder;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

namespace {

using testing_support::Extended;

std::wstring Quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

// A program started from its command line, its output read through a pipe. A Unix
// program is named by its Unix path on drive Z: ("Z:\\usr\\bin\\...").
class Program {
 public:
  explicit Program(std::wstring commandLine) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE write = nullptr;
    ::CreatePipe(&output_, &write, &inherit, 0);
    ::SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write;
    startup.hStdError = write;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    started_ = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                nullptr, nullptr, &startup, &info_) != 0;
    ::CloseHandle(write);
  }
  ~Program() {
    Kill();
    if (started_) {
      ::CloseHandle(info_.hThread);
      ::CloseHandle(info_.hProcess);
    }
    ::CloseHandle(output_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return started_; }

  // The next line of its output without the line end; nothing once it has ended.
  std::optional<std::string> NextLine() {
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (::ReadFile(output_, &c, 1, &got, nullptr) && got == 1) {
      if (c == '\n') return line;
      if (c != '\r') line += c;
    }
    if (line.empty()) return std::nullopt;
    return line;
  }

  // Its exit code once it has ended by itself, or -1.
  int Wait(std::chrono::milliseconds timeout = 30s) {
    DWORD code = 0;
    if (!started_ || ::WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) !=
                         WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(info_.hProcess, &code)) {
      return -1;
    }
    return static_cast<int>(code);
  }

  // Ends it at once, as the task manager or a power cut would.
  void Kill() {
    if (started_ && ::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(info_.hProcess, 9);
      ::WaitForSingleObject(info_.hProcess, 10000);
    }
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION info_{};
  HANDLE output_ = nullptr;
};

fs::path WriterProgram() {
  return fs::path(platform::App::Path()) / L"tovrel_settings_writer.exe";
}

// The writer copied into a folder as Tovrel.exe, so that its settings file is the
// game's: Tovrel.ini beside it.
fs::path WriterIn(const fs::path& folder) {
  const fs::path copy = folder / L"Tovrel.exe";
  ::CopyFileW(WriterProgram().c_str(), Extended(copy).c_str(), FALSE);
  return copy;
}

// The settings file: 24,576 bytes with LF line ends, the best at the top and
// a long last line.
std::string LfSettings() {
  std::string text = "[DATA]\nHIGHSCORE=100\n[LOG]\n";
  for (int i = 0; text.size() < 24576 - 3002 - 80; ++i) {
    text += "E" + std::to_string(i) + "=" + std::string(70, static_cast<char>('a' + i % 26)) +
            "\n";
  }
  text += "LAST=" + std::string(24576 - text.size() - 6, 'z') + "\n";
  return text;
}

// The same file with the best replaced and nothing else changed.
std::string WithBest(std::string text, const std::string& best) {
  const std::string old = "HIGHSCORE=100";
  return text.replace(text.find(old), old.size(), "HIGHSCORE=" + best);
}

// The temporary files that writes left in a folder.
std::vector<std::wstring> Leftovers(const fs::path& folder) {
  std::vector<std::wstring> found;
  for (const auto& entry : fs::directory_iterator(Extended(folder))) {
    const std::wstring name = entry.path().filename().wstring();
    if (name != L"Tovrel.ini" && name != L"Tovrel.exe" && name != L"filler") found.push_back(name);
  }
  return found;
}

std::string Described(const std::vector<std::wstring>& names) {
  std::string text;
  for (const std::wstring& name : names) text += platform::ToUtf8(name) + " ";
  return text;
}

enum class Outcome { Stored, NotStored, Either };

struct HostilePlace {
  const char* name;
  Outcome outcome;
};

}  // namespace

// Each case stores a new best into the file with the game's own function,
// the way the game does when it is lost. The file is afterwards the old one byte for
// byte and the write said false, or the old one with the entry's line alone changed
// and the write said true. No temporary file stays behind either way.
TEST(SettingsWrite, AWriteEitherStoresTheWholeFileOrLosesNothing) {
  const HostilePlace places[] = {
      {"an ordinary file", Outcome::Stored},
      {"the disk full", Outcome::NotStored},
      {"read-only", Outcome::NotStored},
      {"a folder in its place", Outcome::NotStored},
      {"held by another program that lets others read", Outcome::NotStored},
      {"held by another program that lets others read and write", Outcome::Either},
      {"held by another program for itself", Outcome::NotStored},
      {"larger than any settings file", Outcome::NotStored},
  };
  const std::string old = LfSettings();
  ASSERT_EQ(old.size(), 24576u);
  const std::string stored = WithBest(old, "987654");
  for (const HostilePlace& c : places) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    UnixTempFolder folder(L"write");
    const fs::path file = folder.Path() / L"Tovrel.ini";
    std::optional<SmallDisk> disk;
    if (name == "the disk full") {
      disk.emplace(folder, 256);
      if (!disk->Mounted()) {
        std::printf("the disk-full case needs root, to mount a small tmpfs: not run\n");
        continue;
      }
    }
    std::string before = old;
    std::optional<Program> holder;
    if (name == "a folder in its place") {
      fs::create_directory(file);
    } else if (name == "larger than any settings file") {
      before = old + std::string(platform::profile::kLargestProfileFile + 1 - old.size(), ' ');
      WriteFileBytes(file, before);
    } else {
      WriteFileBytes(file, old);
    }
    if (disk) disk->Fill();
    Outcome outcome = c.outcome;
    if (name == "read-only") {
      testing_support::MakeReadOnly(file);
      if (testing_support::SystemLetsUsWrite(file)) outcome = Outcome::Stored;
    }
    if (name.rfind("held by another program", 0) == 0) {
      const wchar_t* share = name.find("read and write") != std::string::npos ? L"readwrite"
                             : name.find("lets others read") != std::string::npos ? L"read"
                                                                                  : L"none";
      holder.emplace(Quoted(WriterProgram()) + L" hold " + Quoted(file) + L" " + share);
      ASSERT_EQ(holder->NextLine().value_or("(ended)"), "held");
    }

    const bool said = platform::profile::WriteProfileValue(L"DATA", L"HIGHSCORE", L"987654",
                                                           file.wstring());
    holder.reset();
    testing_support::MakeWritable(file);
    if (name == "a folder in its place") {
      EXPECT_FALSE(said);
      EXPECT_TRUE(fs::is_directory(file));
      continue;
    }
    const std::string after = ReadFileBytes(file);
    const bool isOld = after == before;
    const bool isNew = after == stored;
    EXPECT_TRUE(isOld || isNew) << "the file is neither the old one nor the new one: "
                                << after.size() << " bytes";
    EXPECT_EQ(said, isNew) << "the write must say whether it stored";
    if (outcome == Outcome::Stored) {
      EXPECT_TRUE(isNew) << "not stored";
    } else if (outcome == Outcome::NotStored) {
      EXPECT_TRUE(isOld && !said) << "stored";
    }
    if (outcome == Outcome::Either) std::printf("%s: %s\n", c.name, said ? "stored" : "not stored");
    EXPECT_EQ(Described(Leftovers(folder.Path())), "") << "files left behind";
  }
}

// A writer killed at any moment of its writes, again and again, leaves the settings
// file with one whole best or the other, never part of one; the next write clears
// what the killed ones left behind.
TEST(SettingsWrite, AWriterKilledInTheMiddleLeavesAWholeFile) {
  UnixTempFolder folder(L"killed");
  const fs::path file = folder.Path() / L"Tovrel.ini";
  // About 10 MB, so that a write takes a while, in lines as Windows' own profile
  // functions write them, which they would leave as they are.
  std::string old = "[DATA]\r\nHIGHSCORE=100\r\n[LOG]\r\n";
  for (int i = 0; old.size() < 10'000'000; ++i) {
    old += "F" + std::to_string(i) + "=" + std::string(90, static_cast<char>('a' + i % 26)) +
           "\r\n";
  }
  WriteFileBytes(file, old);
  const fs::path writer = WriterIn(folder.Path());
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(0, 400);
  long next = 1000;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Program program(Quoted(writer) + L" store " + std::to_wstring(next) + L" " +
                    std::to_wstring(next + 999));
    ASSERT_TRUE(program.Started());
    ASSERT_EQ(program.NextLine().value_or("(ended)"), "stored " + std::to_string(next));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
    program.Kill();
    next += 1000;
    const std::string after = ReadFileBytes(file);
    const std::size_t at = after.find("HIGHSCORE=");
    ASSERT_NE(at, std::string::npos) << "the best's line is lost: " << after.size() << " bytes";
    const std::string best = after.substr(at + 10, after.find('\r', at) - at - 10);
    EXPECT_TRUE(after == WithBest(old, best))
        << "the file is not whole around the best " << best << ": " << after.size() << " bytes";
  }
  Program last(Quoted(writer) + L" store 1 1");
  EXPECT_EQ(last.Wait(), 0);
  EXPECT_TRUE(ReadFileBytes(file) == WithBest(old, "1"));
  EXPECT_EQ(Described(Leftovers(folder.Path())), "") << "files left behind";
}

// A settings file larger than any that is read: start-up reads no best from it, at
// once, and a new best is reported as not stored, the file left alone. One of
// exactly the largest size is still read and rewritten.
TEST(SettingsWrite, AFileLargerThanAnySettingsFileIsNeitherReadNorRewritten) {
  const std::uint64_t largest = platform::profile::kLargestProfileFile;
  const std::string head = "[DATA]\r\nHIGHSCORE=77\r\n[LOG]\r\n";
  UnixTempFolder folder(L"large");
  const fs::path file = folder.Path() / L"Tovrel.ini";
  for (const std::uint64_t size : {largest + 1, largest}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    std::string bytes = head;
    while (bytes.size() + 100 <= size) bytes += "L=" + std::string(96, 'x') + "\r\n";
    bytes += std::string(size - bytes.size(), ' ');
    WriteFileBytes(file, bytes);
    const bool readable = size <= largest;
    EXPECT_EQ(mod_RGN_Proc::ReadIniFile(file.wstring(), L"DATA", L"HIGHSCORE"),
              readable ? L"77" : L"");
    EXPECT_EQ(mod_RGN_Proc::WriteIniFile(file.wstring(), L"DATA", L"HIGHSCORE", L"88"), readable);
    const std::string after = ReadFileBytes(file);
    EXPECT_EQ(after.size(), size);
    EXPECT_EQ(after.substr(0, head.size()),
              readable ? "[DATA]\r\nHIGHSCORE=88\r\n[LOG]\r\n" : head);
  }
}

class LargeSettingsGame : public testing_support::GameTest {};

// The game beside such a file starts as beside none, with a best of 0, and reports
// a lost game's best as not stored.
TEST_F(LargeSettingsGame, StartsAtZeroAndReportsTheBestAsNotStored) {
  const std::string bytes =
      "[DATA]\r\nHIGHSCORE=77\r\n" + std::string(platform::profile::kLargestProfileFile, ';');
  WriteFileBytes(SettingsFile(), bytes);
  Form1& game = StartGame();
  EXPECT_EQ(game.HighScore, 0);
  EXPECT_EQ(game.Label1.Caption(), L"Click!");
  LoseWith(game, 50);
  const std::wstring notStored =
      L"ハイスコアを保存できませんでした。\n保存先: " + SettingsFile().wstring();
  EXPECT_EQ(script_.messages, (std::vector<std::wstring>{L"負け！", notStored}));
  EXPECT_TRUE(ReadFileBytes(SettingsFile()) == bytes) << "the file must stay as it was";
}

// The executable in a folder of 400 characters stores its best beside itself and
// reads it back, like one in a short folder: the first run reads none and stores 1,
// the second reads that and stores 2.
TEST(SettingsWrite, AnExecutableBeyond260CharactersStoresAndReadsItsBest) {
  // Wine's CreateProcessW takes no path beyond MAX_PATH; its loader, given the Unix
  // path, starts the program there as Explorer would. The loader runs as a Unix
  // program, which Wine gives no handle to wait on: the test waits for the file.
  const fs::path loader = L"Z:\\usr\\bin\\wine";
  if (!fs::exists(loader)) GTEST_SKIP() << "no /usr/bin/wine (package wine) to start the program";
  UnixTempFolder root(L"deep");
  fs::path folder = root.Path();
  while (folder.wstring().size() < 400) folder /= std::wstring(40, L'd');
  ASSERT_TRUE(fs::create_directories(Extended(folder)));
  const fs::path writer = WriterIn(folder);
  ASSERT_TRUE(fs::exists(Extended(writer)));
  std::wstring unixPath = writer.wstring().substr(2);
  for (wchar_t& c : unixPath) {
    if (c == L'\\') c = L'/';
  }
  const fs::path settings = Extended(folder / L"Tovrel.ini");
  for (const char* best : {"1", "2"}) {
    SCOPED_TRACE(std::string("storing ") + best);
    testing_support::RunUnixProgram(L"/usr/bin/wine", unixPath + L" increment");
    const std::string line = std::string("HIGHSCORE=") + best + "\r\n";
    const auto until = std::chrono::steady_clock::now() + 20s;
    while ((!fs::exists(settings) || ReadFileBytes(settings).find(line) == std::string::npos) &&
           std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_NE(ReadFileBytes(settings).find(line), std::string::npos)
        << "no " << best << " stored in " << platform::ToUtf8(settings.wstring());
  }
}
