// Settings files as a player, an editor or a full disk may leave them: what start-up
// reads from each, and what storing a new best score does to the file. Every case is
// a real file (or folder) in the settings file's place, read by a real Form1 Load and
// written by a real lost game.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/Form1.h"
#include "game/Module1.h"
#include "menu/frmMenu.h"
#include "platform/Text.h"
#include "tests/GameFixture.h"
#include "tests/ProfileBytes.h"

using namespace std::string_literals;
using Module1::EnemyRow;
using testing_support::HeldOpen;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

constexpr std::int32_t kNewBest = 987654;

enum class Text { Ansi, Utf16 };

// What stands at the settings file's place.
enum class Place {
  File,                 // a file
  FolderInItsPlace,     // a folder named like the settings file
  ReadOnlyFile,         // the file marked read-only
  ReadOnlyFolder,       // the settings file's folder marked read-only
  OpenForReading,       // held open by another handle that lets others only read
  OpenExclusively,      // held open by another handle that asks to share nothing
};

struct HostileFile {
  const char* name;
  Place place;
  std::optional<std::string> bytes;  // the file's content; none: no file
  std::int32_t read;                 // HighScore after start-up
  Text text;                         // the encoding a write has to keep
  std::vector<std::wstring> kept;    // lines a stored best leaves in place, in order
};

std::string Ansi(const std::wstring& text) { return testing_support::NarrowText(text); }

std::string Utf16WithByteOrderMark(const std::wstring& text) {
  return testing_support::kLe + testing_support::Utf16(testing_support::Utf16Units(text));
}

std::wstring Decode(const std::string& bytes, Text text) {
  if (text == Text::Utf16) {
    std::wstring wide;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      std::uint32_t code = static_cast<unsigned char>(bytes[i]) |
                           static_cast<unsigned char>(bytes[i + 1]) << 8;
      if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size() && sizeof(wchar_t) == 4) {
        const std::uint32_t low = static_cast<unsigned char>(bytes[i + 2]) |
                                  static_cast<unsigned char>(bytes[i + 3]) << 8;
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
      wide += static_cast<wchar_t>(code);
    }
    return wide;
  }
  return testing_support::WideText(bytes);
}

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

// The HIGHSCORE lines of every DATA section, section and key names in any case.
std::vector<std::wstring> HighScoreLines(const std::vector<std::wstring>& lines,
                                         int& dataSections) {
  std::vector<std::wstring> found;
  bool inData = false;
  dataSections = 0;
  for (const std::wstring& line : lines) {
    const std::wstring lower = Lower(line);
    if (!lower.empty() && lower.front() == L'[') {
      inData = lower == L"[data]";
      if (inData) ++dataSections;
    } else if (inData && lower.rfind(L"highscore=", 0) == 0) {
      found.push_back(lower);
    }
  }
  return found;
}

// The first of `wanted` that does not turn up in `lines` in this order, or nullptr.
const std::wstring* MissingInOrder(const std::vector<std::wstring>& lines,
                                   const std::vector<std::wstring>& wanted) {
  std::size_t next = 0;
  for (const std::wstring& line : lines) {
    if (next < wanted.size() && line == wanted[next]) ++next;
  }
  return next < wanted.size() ? &wanted[next] : nullptr;
}

// A file of other sections and keys around the high-score line.
const std::wstring kHead = L"[OTHER]\r\nKEEP=1\r\n[DATA]\r\nNOTE=プレイヤー\r\n";
const std::wstring kTail = L"\r\nAFTER=2\r\n";
const std::vector<std::wstring> kAround = {L"[OTHER]", L"KEEP=1", L"[DATA]", L"NOTE=プレイヤー",
                                           L"AFTER=2"};

std::string AroundAnsi(const std::string& highScoreLine) {
  return Ansi(kHead) + highScoreLine + Ansi(kTail);
}

// About 10 MB of log lines in a section of their own.
std::wstring Filler(std::vector<std::wstring>& lines) {
  lines = {L"[LOG]"};
  for (int i = 0; i < 105000; ++i) {
    wchar_t key[16];
    std::swprintf(key, 16, L"E%06d=", i);
    lines.push_back(key + std::wstring(90, static_cast<wchar_t>(L'a' + i % 26)));
  }
  std::wstring text;
  for (const std::wstring& line : lines) text += line + L"\r\n";
  return text;
}

std::vector<std::wstring> Join(std::vector<std::wstring> a, const std::vector<std::wstring>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<HostileFile>& Cases() {
  static const std::vector<HostileFile> cases = [] {
    std::vector<std::wstring> fillerLines;
    const std::wstring filler = Filler(fillerLines);
    const std::string fullWidth123 = Ansi(L"１２３");
    const std::string six = std::string(507, '0') + "123" + std::string(90, '4');
    const std::string huge = std::string(508, '0') + "98" + std::string(100000 - 510, '7');
    const std::string junk = "\x01\x02\x7f\x80\xfe junk";
    return std::vector<HostileFile>{
        {"empty file", Place::File, ""s, 0, Text::Ansi, {}},
        {"no DATA section", Place::File, "[OTHER]\r\nKEEP=1\r\nHIGHSCORE=55\r\n"s, 0, Text::Ansi,
         {L"[OTHER]", L"KEEP=1", L"HIGHSCORE=55"}},
        {"names in another case", Place::File,
         "[other]\r\nkeep=1\r\n[data]\r\nhighscore=77\r\nafter=2\r\n"s, 77, Text::Ansi,
         {L"[other]", L"keep=1", L"[data]", L"after=2"}},
        {"blanks around and inside", Place::File, AroundAnsi("HIGHSCORE=  12 34 "), 12,
         Text::Ansi, kAround},
        {"leading plus", Place::File, AroundAnsi("HIGHSCORE=+42"), 42, Text::Ansi, kAround},
        {"negative", Place::File, AroundAnsi("HIGHSCORE=-5"), -5, Text::Ansi, kAround},
        {"exponent", Place::File, AroundAnsi("HIGHSCORE=1e3"), 1000, Text::Ansi, kAround},
        {"hexadecimal", Place::File, AroundAnsi("HIGHSCORE=0x10"), 0, Text::Ansi, kAround},
        {"full-width digits", Place::File, AroundAnsi("HIGHSCORE=" + fullWidth123), 0,
         Text::Ansi, kAround},
        // Only the first 510 characters count: "000…0123", not "…1234444…".
        {"600 characters", Place::File, AroundAnsi("HIGHSCORE=" + six), 123, Text::Ansi,
         kAround},
        {"100,000 characters", Place::File, AroundAnsi("HIGHSCORE=" + huge), 98, Text::Ansi,
         kAround},
        {"binary bytes", Place::File,
         junk + "\r\n" + AroundAnsi("HIGHSCORE=8\x01\x02\x7f\x80\xa0\xfd\xfe\xff\x1b"), 8,
         Text::Ansi, Join({Decode(junk, Text::Ansi)}, kAround)},
        // A NUL ends a value; a line of nothing but NULs is written back empty.
        {"NUL bytes", Place::File,
         "\0\0\0\0\r\n"s + AroundAnsi("HIGHSCORE=9\0\0 12"s) + "\0\r\n"s, 9, Text::Ansi, kAround},
        {"beyond 32 bits", Place::File, AroundAnsi("HIGHSCORE=99999999999"), 2147483647,
         Text::Ansi, kAround},
        {"beyond 32 bits, negative", Place::File, AroundAnsi("HIGHSCORE=-99999999999"),
         -2147483647 - 1, Text::Ansi, kAround},
        {"UTF-16LE with byte-order mark", Place::File,
         Utf16WithByteOrderMark(kHead + L"HIGHSCORE=345" + kTail), 345, Text::Utf16, kAround},
        {"10 MB, DATA at the end", Place::File, Ansi(filler) + AroundAnsi("HIGHSCORE=321"), 321,
         Text::Ansi, Join(fillerLines, kAround)},
        {"10 MB, DATA at the start", Place::File, AroundAnsi("HIGHSCORE=321") + Ansi(filler), 321,
         Text::Ansi, Join(kAround, fillerLines)},
        {"a folder in its place", Place::FolderInItsPlace, std::nullopt, 0, Text::Ansi, {}},
        {"read-only file", Place::ReadOnlyFile, AroundAnsi("HIGHSCORE=400"), 400, Text::Ansi,
         kAround},
        {"read-only folder", Place::ReadOnlyFolder, AroundAnsi("HIGHSCORE=400"), 400, Text::Ansi,
         kAround},
        {"read-only folder, no file", Place::ReadOnlyFolder, std::nullopt, 0, Text::Ansi, {}},
        {"open elsewhere for reading", Place::OpenForReading, AroundAnsi("HIGHSCORE=400"), 400,
         Text::Ansi, kAround},
        {"open elsewhere exclusively", Place::OpenExclusively, AroundAnsi("HIGHSCORE=400"),
         testing_support::kHeldFilesShutOthersOut ? 0 : 400, Text::Ansi, kAround},
    };
  }();
  return cases;
}

// Puts a case in the settings file's place for the lifetime of the object and takes
// it away again, read-only marks and other handles included.
class Placed {
 public:
  Placed(const HostileFile& c, const std::filesystem::path& file) : file_(file), place_(c.place) {
    if (place_ == Place::FolderInItsPlace) {
      std::filesystem::create_directory(file_);
      return;
    }
    if (c.bytes) WriteFileBytes(file_, *c.bytes);
    if (place_ == Place::ReadOnlyFile) testing_support::MakeReadOnly(file_);
    if (place_ == Place::ReadOnlyFolder) testing_support::MakeReadOnly(file_.parent_path());
    if (place_ == Place::OpenForReading || place_ == Place::OpenExclusively) {
      holder_.emplace(file_, place_ == Place::OpenForReading);
    }
  }
  ~Placed() {
    Release();
    if (place_ == Place::ReadOnlyFolder) testing_support::MakeWritable(file_.parent_path());
    testing_support::MakeWritable(file_);
    std::error_code ignored;
    std::filesystem::remove(file_, ignored);
  }
  Placed(const Placed&) = delete;
  Placed& operator=(const Placed&) = delete;

  // Lets go of the other handle, so that the file can be read back.
  void Release() { holder_.reset(); }

  // Whether this process may write there at all, with the other handle as it is:
  // running as root, for one, read-only marks do not keep anybody out.
  bool SystemLetsUsWrite() const { return testing_support::SystemLetsUsWrite(file_); }

 private:
  std::filesystem::path file_;
  Place place_;
  std::optional<HeldOpen> holder_;
};

class HostileSettings : public testing_support::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(testing_support::NarrowTextHoldsJapanese()) << "the tests run in a Japanese locale";
  }
};

}  // namespace

TEST_F(HostileSettings, StartUpReadsTheLeadingNumberAndChangesNothing) {
  for (const HostileFile& c : Cases()) {
    SCOPED_TRACE(c.name);
    Placed placed(c, SettingsFile());
    Form1& game = StartGame();
    EXPECT_EQ(game.HighScore, c.read);
    EXPECT_EQ(frmMenu::Instance().hs.Caption(), platform::ToText(c.read));
    EXPECT_EQ(game.Label1.Caption(), L"Click!");
    placed.Release();
    if (c.place == Place::FolderInItsPlace) {
      EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
    } else if (!c.bytes) {
      EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "start-up made a file";
    } else {
      EXPECT_TRUE(ReadFileBytes(SettingsFile()) == *c.bytes) << "start-up changed the file";
    }
  }
}

// A lost game with a new best either stores it, keeping every other section, key
// and the file's encoding, or says that it could not and names the file; either way
// the program ends.
TEST_F(HostileSettings, ANewBestIsStoredKeepingTheRestOrReported) {
  const std::wstring storedLine = L"highscore=" + platform::ToText(kNewBest);
  const std::wstring notSaved =
      L"ハイスコアを保存できませんでした。\n保存先: " + SettingsFile().wstring();
  for (const HostileFile& c : Cases()) {
    SCOPED_TRACE(c.name);
    Placed placed(c, SettingsFile());
    Form1& game = StartGame();
    ASSERT_EQ(game.HighScore, c.read);
    // A file held open elsewhere stays writable where nothing shuts others out.
    const bool writable =
        c.place == Place::File ||
        ((c.place == Place::ReadOnlyFile || c.place == Place::ReadOnlyFolder) &&
         placed.SystemLetsUsWrite()) ||
        ((c.place == Place::OpenForReading || c.place == Place::OpenExclusively) &&
         !testing_support::kHeldFilesShutOthersOut);
    LoseWith(game, kNewBest);
    placed.Release();
    const std::string after =
        std::filesystem::is_regular_file(SettingsFile()) ? ReadFileBytes(SettingsFile()) : "";

    if (kNewBest <= c.read) {
      EXPECT_EQ(script_.messages, std::vector<std::wstring>{L"負け！"});
      EXPECT_TRUE(after == *c.bytes) << "the file must stay as it was";
      continue;
    }
    if (!writable) {
      EXPECT_EQ(script_.messages, (std::vector<std::wstring>{L"負け！", notSaved}))
          << "a best that was not stored is not announced";
      if (c.place == Place::FolderInItsPlace) {
        EXPECT_TRUE(std::filesystem::is_directory(SettingsFile()));
      } else {
        EXPECT_TRUE(after == *c.bytes) << "the file must stay as it was";
      }
      continue;
    }

    EXPECT_EQ(script_.messages,
              (std::vector<std::wstring>{
                  L"負け！", L"ハイスコア登録！（" + platform::ToText(kNewBest) + L"）"}));
    if (c.text == Text::Utf16) {
      EXPECT_EQ(after.substr(0, 2), "\xFF\xFE") << "a UTF-16 file stays UTF-16";
    } else {
      EXPECT_NE(after.substr(0, 2), "\xFF\xFE") << "an ANSI file stays ANSI";
    }
    const std::vector<std::wstring> lines = Lines(Decode(after, c.text));
    int dataSections = 0;
    EXPECT_EQ(HighScoreLines(lines, dataSections), std::vector<std::wstring>{storedLine});
    EXPECT_EQ(dataSections, 1);
    if (const std::wstring* missing = MissingInOrder(lines, c.kept)) {
      ADD_FAILURE() << "lost the line " << platform::ToUtf8(*missing);
    }
    EXPECT_EQ(StartGame().HighScore, kNewBest) << "the next start finds the stored best";
  }
}
