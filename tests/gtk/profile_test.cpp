// Settings files as a player, an editor or a full disk may leave them, read and
// written through the Linux profile functions on real files in a temporary folder.
// Each hostile file is head + entry + tail; storing a new best has to leave exactly
// head + written + tail behind, byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Profile.h"
#include "platform/ProfileText.h"
#include "tests/gtk/StoppedWriter.h"

using namespace std::string_literals;
namespace fs = std::filesystem;
using testing_support::StoppedWriter;
using testing_support::WaitsForALock;
using testing_support::WaitUntil;

namespace {

constexpr std::uint32_t kBufferSize = 511;  // what the game passes: 510 characters and the NUL

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// UTF-16LE bytes of a text of the Basic Multilingual Plane, without a mark.
std::string Utf16(const std::wstring& text) {
  std::string bytes;
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}
const std::string kUtf16Mark = "\xFF\xFE";
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// The path as the game hands it over: wide text, whatever the C locale can spell.
std::wstring Wide(const fs::path& path) {
  const std::u8string bytes = path.u8string();
  std::wstring wide;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned lead = bytes[i];
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k) {
      c = (c << 6) | (bytes[i + k] & 0x3F);
    }
    wide += static_cast<wchar_t>(c);
    i += length;
  }
  return wide;
}

// What the game reads: the buffer up to its NUL, which has to be within bufferSize.
std::wstring ReadValue(const fs::path& file, std::uint32_t bufferSize = kBufferSize,
                       const std::wstring& section = L"DATA",
                       const std::wstring& key = L"HIGHSCORE") {
  std::wstring buffer(512, L' ');
  platform::profile::ReadProfileValue(section, key, buffer, bufferSize, Wide(file));
  const std::size_t end = buffer.find(L'\0');
  EXPECT_LT(end, bufferSize) << "the value is NUL-terminated inside the buffer";
  if (end != std::wstring::npos) {
    EXPECT_EQ(buffer.find_first_not_of(L' ', end + 1), std::wstring::npos)
        << "only the value and its NUL are copied, as a C string";
  }
  return buffer.substr(0, end);
}

bool Store(const fs::path& file, const std::wstring& value = L"987654") {
  return platform::profile::WriteProfileValue(L"DATA", L"HIGHSCORE", value, Wide(file));
}

struct HostileFile {
  const char* name;
  std::string head;     // bytes before the entry's line
  std::string entry;    // the entry's line, empty when there is none
  std::string tail;     // bytes after it
  std::wstring read;    // what reading DATA/HIGHSCORE gives
  std::string written;  // what storing 987654 puts in the entry's place
};

const std::string kHead = "[OTHER]\r\nKEEP=1\r\n[DATA]\r\nNOTE=\xE3\x83\x97\xE3\x83\xAC\r\n";
const std::string kTail = "AFTER=2\r\n";
const std::string kStored = "HIGHSCORE=987654\r\n";
const std::string kNewSection = "[DATA]\r\nHIGHSCORE=987654\r\n";

// About 10 MB of log lines in a section of their own.
std::string Filler() {
  std::string text = "[LOG]\r\n";
  text.reserve(10'200'000);
  for (int i = 0; i < 105000; ++i) {
    text += 'E';
    text += std::to_string(i);
    text += '=';
    text.append(90, static_cast<char>('a' + i % 26));
    text += "\r\n";
  }
  return text;
}

const std::vector<HostileFile>& Cases() {
  static const std::vector<HostileFile> cases = [] {
    const std::string filler = Filler();
    const std::string six = std::string(507, '0') + "123" + std::string(90, '4');
    const std::string huge = std::string(508, '0') + "98" + std::string(100000 - 510, '7');
    const std::wstring first510 = std::wstring(508, L'0') + L"98";
    const std::string junk = "\x01\x02\x7f\x80\xfe junk\r\n";
    return std::vector<HostileFile>{
        {"empty file", "", "", "", L"", kNewSection},
        {"no DATA section", "[OTHER]\r\nKEEP=1\r\nHIGHSCORE=55\r\n", "", "", L"", kNewSection},
        {"names in another case", "[other]\r\nkeep=1\r\n[data]\r\n", "highscore=77\r\n",
         "after=2\r\n", L"77", "highscore=987654\r\n"},
        {"blanks around names and value", kHead, "  HighScore \t=  12 34 \r\n", kTail,
         L"12 34", "HighScore=987654\r\n"},
        {"leading plus", kHead, "HIGHSCORE=+42\r\n", kTail, L"+42", kStored},
        {"negative", kHead, "HIGHSCORE=-5\r\n", kTail, L"-5", kStored},
        {"exponent", kHead, "HIGHSCORE=1e3\r\n", kTail, L"1e3", kStored},
        {"hexadecimal", kHead, "HIGHSCORE=0x10\r\n", kTail, L"0x10", kStored},
        {"double quotes", kHead, "HIGHSCORE=\"42\"\r\n", kTail, L"42", kStored},
        {"single quotes", kHead, "HIGHSCORE='42'\r\n", kTail, L"42", kStored},
        {"one quote", kHead, "HIGHSCORE=\"42\r\n", kTail, L"\"42", kStored},
        {"mismatched quotes", kHead, "HIGHSCORE=\"42'\r\n", kTail, L"\"42'", kStored},
        // Shift_JIS "１２３" is no UTF-8: the lead bytes read as U+FFFD, nothing crashes.
        {"Shift_JIS bytes", kHead, "HIGHSCORE=\x82\x50\x82\x51\x82\x52\r\n", kTail,
         L"\uFFFDP\uFFFDQ\uFFFDR", kStored},
        {"UTF-8 text", kHead, "HIGHSCORE=\xEF\xBC\x91\xEF\xBC\x92\r\n", kTail, L"\uFF11\uFF12",
         kStored},
        {"600 characters", kHead, "HIGHSCORE=" + six + "\r\n", kTail, std::wstring(507, L'0') + L"123",
         kStored},
        {"100,000 characters", kHead, "HIGHSCORE=" + huge + "\r\n", kTail, first510, kStored},
        {"binary bytes", junk + kHead, "HIGHSCORE=8\x01\x02\x7f\x80\xa0\xfd\xfe\xff\x1b\r\n", kTail,
         L"8\x01\x02\x7f\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\x1b", kStored},
        // A NUL ends a line's text; lines of NULs elsewhere stay as they were.
        {"NUL bytes", "\0\0\0\0\r\n"s + kHead, "HIGHSCORE=9\0\0 12\r\n"s, kTail + "\0\r\n"s, L"9",
         kStored},
        {"NUL inside the key", kHead + "HIGH\0SCORE=9\r\n"s, "HIGHSCORE=10\r\n", kTail, L"10",
         kStored},
        {"UTF-16LE with mark", kUtf16Mark + Utf16(L"[OTHER]\r\nKEEP=1\r\n[DATA]\r\nNOTE=プレイヤー\r\n"),
         Utf16(L"HIGHSCORE=345\r\n"), Utf16(L"AFTER=2\r\n"), L"345", Utf16(L"HIGHSCORE=987654\r\n")},
        {"UTF-16LE without DATA", kUtf16Mark + Utf16(L"[OTHER]\r\nKEEP=1\r\n"), "", "", L"",
         Utf16(L"[DATA]\r\nHIGHSCORE=987654\r\n")},
        {"UTF-8 with mark", kUtf8Mark + kHead, "HIGHSCORE=345\r\n", kTail, L"345", kStored},
        {"10 MB, DATA at the end", filler + kHead, "HIGHSCORE=321\r\n", kTail, L"321", kStored},
        {"10 MB, DATA at the start", kHead, "HIGHSCORE=321\r\n", kTail + filler, L"321", kStored},
        {"10 MB, no DATA", filler, "", "", L"", kNewSection},
        {"line feeds only", "[OTHER]\nKEEP=1\n[DATA]\n", "HIGHSCORE=5\n", "AFTER=2\n", L"5",
         "HIGHSCORE=987654\n"},
        {"line feeds only, no DATA", "[OTHER]\nKEEP=1\n", "", "", L"",
         "[DATA]\nHIGHSCORE=987654\n"},
        {"no break at the end", kHead, "HIGHSCORE=5", "", L"5", "HIGHSCORE=987654"},
        {"key missing, section last without break", "[DATA]\r\nNOTE=1", "", "", L"",
         "\r\nHIGHSCORE=987654\r\n"},
        // A new key goes after the section's last entry, before the blank line.
        {"key missing in DATA", "[DATA]\r\nNOTE=1\r\n", "", "\r\n[OTHER]\r\nHIGHSCORE=3\r\n", L"",
         kStored},
        {"first of two entries", kHead, "HIGHSCORE=1\r\n", "HIGHSCORE=2\r\n" + kTail, L"1", kStored},
        // Only the first section of a name counts, for reading and for writing.
        {"entry in a second DATA section", "[DATA]\r\nNOTE=1\r\n", "",
         "[DATA]\r\nHIGHSCORE=2\r\n", L"", kStored},
        // The name between the brackets is trimmed, as Windows reads it.
        {"blanks inside the brackets", "[ DATA ]\r\n", "HIGHSCORE=4\r\n", "", L"4", kStored},
        {"text after the brackets", "[DATA] ; best\r\n", "HIGHSCORE=4\r\n", "", L"4", kStored},
        {"comment line of the key", "[DATA]\r\n;HIGHSCORE=1\r\n", "HIGHSCORE=6\r\n", "", L"6",
         kStored},
    };
  }();
  return cases;
}

class TemporaryFolder : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovrel_profile_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(folder_, ignored)) {
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

using ProfileFile = TemporaryFolder;

}  // namespace

TEST_F(ProfileFile, ReadingGivesTheValueAndChangesNothing) {
  for (const HostileFile& c : Cases()) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / "Tovrel.ini";
    const std::string before = c.head + c.entry + c.tail;
    WriteBytes(file, before);
    EXPECT_EQ(ReadValue(file), c.read);
    EXPECT_TRUE(ReadBytes(file) == before) << "reading changed the file";
  }
}

TEST_F(ProfileFile, StoringReplacesOnlyTheEntry) {
  for (const HostileFile& c : Cases()) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / "Tovrel.ini";
    WriteBytes(file, c.head + c.entry + c.tail);
    ASSERT_TRUE(Store(file));
    const std::string after = ReadBytes(file);
    const std::string expected = c.head + c.written + c.tail;
    EXPECT_EQ(after.size(), expected.size());
    if (after != expected && after.size() < 2000) {
      ADD_FAILURE() << "the file became\n" << testing::PrintToString(after);
    } else {
      EXPECT_TRUE(after == expected) << "the rest of the file changed";
    }
    EXPECT_EQ(ReadValue(file), L"987654");
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder_), fs::directory_iterator()),
              std::vector<fs::path>{file})
        << "a temporary file was left behind";
  }
}

TEST_F(ProfileFile, ABufferHoldsOneCharacterLessThanItsSize) {
  const fs::path file = folder_ / "Tovrel.ini";
  struct Case {
    std::string value;
    std::uint32_t size;
    std::wstring read;
  };
  const Case cases[] = {
      {"12345", 511, L"12345"}, {"12345", 6, L"12345"}, {"12345", 5, L"1234"},
      {"12345", 2, L"1"},       {"12345", 1, L""},      {"\"12345\"", 4, L"123"},
      {"\"12345\"", 6, L"12345"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value + " in " + std::to_string(c.size));
    WriteBytes(file, "[DATA]\r\nHIGHSCORE=" + c.value + "\r\n");
    EXPECT_EQ(ReadValue(file, c.size), c.read);
  }
  std::wstring untouched(8, L'x');
  platform::profile::ReadProfileValue(L"DATA", L"HIGHSCORE", untouched, 0, Wide(file));
  EXPECT_EQ(untouched, std::wstring(8, L'x')) << "a buffer of size 0 is left alone";
}

TEST_F(ProfileFile, NamesMatchTrimmedAndInAnyAsciiCase) {
  const fs::path file = folder_ / "Tovrel.ini";
  struct Case {
    std::wstring section, key;
    std::wstring read;
  };
  const Case cases[] = {
      {L"DATA", L"HIGHSCORE", L"5"},  {L"data", L"highscore", L"5"},
      {L" DATA\t", L"  HighScore ", L"5"}, {L"DATA", L"HIGH", L""},
      {L"DAT", L"HIGHSCORE", L""},    {L"ＤＡＴＡ", L"HIGHSCORE", L""},
      {L"", L"HIGHSCORE", L""},       {L"DATA", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.section) + "/" + testing::PrintToString(c.key));
    WriteBytes(file, "[Data]\r\nHighScore=5\r\n");
    EXPECT_EQ(ReadValue(file, kBufferSize, c.section, c.key), c.read);
  }
}

TEST_F(ProfileFile, AFirstWriteMakesTheFolderAndTheFile) {
  const fs::path file = folder_ / u8"設定" / u8"トヴレル" / "Tovrel.ini";
  EXPECT_EQ(ReadValue(file), L"") << "no folder yet";
  ASSERT_TRUE(Store(file, L"1234"));
  EXPECT_EQ(ReadBytes(file), "[DATA]\r\nHIGHSCORE=1234\r\n");
  EXPECT_EQ(ReadValue(file), L"1234");
  struct stat info {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the folder is the user's own";
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0022, 0u) << "nobody else may change the file";
}

TEST_F(ProfileFile, AnExistingFileKeepsItsMode) {
  const fs::path file = folder_ / "Tovrel.ini";
  WriteBytes(file, "[DATA]\r\nHIGHSCORE=1\r\n");
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(Store(file));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(ProfileFile, NamesAndValuesWithLineBreaksAreRefused) {
  const fs::path file = folder_ / "Tovrel.ini";
  const std::string before = "[DATA]\r\nHIGHSCORE=1\r\n";
  struct Case {
    std::wstring section, key, value;
  };
  const Case cases[] = {
      {L"DATA", L"HIGHSCORE", L"2\r\n[EVIL]"},
      {L"DATA", L"HIGH\nSCORE", L"2"},
      {L"DA\rTA", L"HIGHSCORE", L"2"},
      {L"DATA", L" ", L"2"},
      {L"", L"HIGHSCORE", L"2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.section + L"/" + c.key + L"=" + c.value));
    WriteBytes(file, before);
    EXPECT_FALSE(platform::profile::WriteProfileValue(c.section, c.key, c.value, Wide(file)));
    EXPECT_EQ(ReadBytes(file), before);
  }
}

namespace {

// What stands at the settings file's place, or on its way.
enum class Place {
  FolderInItsPlace,       // a folder named like the file
  FolderIsAFile,          // the file's folder is a file
  ParentIsAFile,          // a folder further up is a file
  ReadOnlyFile,           // the file without write permission
  ReadOnlyFolder,         // the folder without write permission, the file in it
  ReadOnlyFolderNoFile,   // the folder without write permission, no file
};

struct HostilePlace {
  const char* name;
  Place place;
  bool needsOtherUser;  // root passes permission checks, so the case runs as "nobody"
};

const HostilePlace kPlaces[] = {
    {"a folder in its place", Place::FolderInItsPlace, false},
    {"its folder is a file", Place::FolderIsAFile, false},
    {"a parent folder is a file", Place::ParentIsAFile, false},
    {"read-only file", Place::ReadOnlyFile, true},
    {"read-only folder", Place::ReadOnlyFolder, true},
    {"read-only folder, no file", Place::ReadOnlyFolderNoFile, true},
};

constexpr uid_t kNobody = 65534;

// Runs as the user "nobody" for its lifetime when the tests run as root; the real
// user stays root, so the effective one can be given back.
class AsOtherUser {
 public:
  explicit AsOtherUser(bool wanted) : switched_(wanted && ::geteuid() == 0) {
    if (switched_) {
      EXPECT_EQ(::seteuid(kNobody), 0);
    }
  }
  ~AsOtherUser() {
    if (switched_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }
  AsOtherUser(const AsOtherUser&) = delete;
  AsOtherUser& operator=(const AsOtherUser&) = delete;

 private:
  bool switched_;
};

}  // namespace

// Every place where the file cannot be stored: the write says so and nothing on the
// disk changes, not even a temporary file.
TEST_F(ProfileFile, AFileThatCannotBeStoredIsReported) {
  const std::string content = "[DATA]\r\nHIGHSCORE=400\r\n";
  for (const HostilePlace& c : kPlaces) {
    SCOPED_TRACE(c.name);
    const fs::path root = folder_ / c.name;
    fs::path file = root / "Tovrel.ini";
    fs::create_directory(root);
    switch (c.place) {
      case Place::FolderInItsPlace:
        fs::create_directory(file);
        break;
      case Place::FolderIsAFile:
        WriteBytes(root / "tovrel", content);
        file = root / "tovrel" / "Tovrel.ini";
        break;
      case Place::ParentIsAFile:
        WriteBytes(root / "config", content);
        file = root / "config" / "tovrel" / "Tovrel.ini";
        break;
      case Place::ReadOnlyFile:
      case Place::ReadOnlyFolder:
      case Place::ReadOnlyFolderNoFile:
        if (c.place != Place::ReadOnlyFolderNoFile) WriteBytes(file, content);
        ::chmod(folder_.c_str(), 0755);
        ::chown(root.c_str(), kNobody, kNobody);
        if (fs::exists(file)) ::chown(file.c_str(), kNobody, kNobody);
        if (c.place == Place::ReadOnlyFile) ::chmod(file.c_str(), 0444);
        if (c.place != Place::ReadOnlyFile) ::chmod(root.c_str(), 0555);
        break;
    }
    const auto listing = [&root] {
      std::vector<fs::path> paths{fs::recursive_directory_iterator(root),
                                  fs::recursive_directory_iterator()};
      std::sort(paths.begin(), paths.end());
      return paths;
    };
    const std::vector<fs::path> before = listing();
    const bool hadFile = fs::is_regular_file(fs::symlink_status(file));
    {
      AsOtherUser user(c.needsOtherUser);
      EXPECT_EQ(ReadValue(file), hadFile ? L"400" : L"");
      EXPECT_FALSE(Store(file));
    }
    EXPECT_EQ(listing(), before);
    if (hadFile) {
      EXPECT_EQ(ReadBytes(file), content);
    }
  }
}

namespace {

// Everything below a folder, links as links, sorted.
std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    paths.push_back(entry.path().lexically_relative(root).string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

const std::string kOld = "[DATA]\r\nHIGHSCORE=400\r\nKEEP=1\r\n";
const std::string kNew = "[DATA]\r\nHIGHSCORE=987654\r\nKEEP=1\r\n";

}  // namespace

// Dotfile managers keep the settings file as a link into the player's own folders:
// the best is read through the link, and a new one replaces the file the link leads
// to, beside it, while every link on the way stays as it was.
TEST_F(ProfileFile, ALinkIsFollowedToItsFileAndStaysALink) {
  const struct {
    const char* name;
    // Links to make, in order: where, and the target text.
    std::vector<std::pair<std::string, std::string>> links;
  } cases[] = {
      {"an absolute link", {{"config/Tovrel.ini", "@/repo/Tovrel.ini"}}},
      {"a relative link", {{"config/Tovrel.ini", "../repo/Tovrel.ini"}}},
      {"a chain of links",
       {{"config/Tovrel.ini", "../config/next.ini"}, {"config/next.ini", "@/repo/link.ini"},
        {"repo/link.ini", "Tovrel.ini"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = folder_ / c.name;
    fs::create_directories(root / "config");
    fs::create_directories(root / "repo");
    WriteBytes(root / "repo" / "Tovrel.ini", kOld);
    for (const auto& [where, target] : c.links) {
      const std::string text = target[0] == '@' ? (root.string() + target.substr(1)) : target;
      fs::create_symlink(text, root / where);
    }
    const std::vector<std::string> before = Listing(root);
    const fs::path file = root / "config" / "Tovrel.ini";

    EXPECT_EQ(ReadValue(file), L"400");
    ASSERT_TRUE(Store(file));
    EXPECT_EQ(ReadBytes(root / "repo" / "Tovrel.ini"), kNew);
    EXPECT_EQ(ReadValue(file), L"987654");
    EXPECT_EQ(Listing(root), before) << "a file was left behind or a link replaced";
    for (const auto& [where, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(root / where))) << where;
    }
  }
}

// A link to a file that is not there yet reads as no best, and the first best makes
// the file where the link points, provided its folder exists; a loop of links is no
// file at all.
TEST_F(ProfileFile, ALinkToNoFileGetsItsFileOnTheFirstBest) {
  const fs::path file = folder_ / "Tovrel.ini";
  fs::create_directory(folder_ / "repo");
  fs::create_symlink("repo/Tovrel.ini", file);
  EXPECT_EQ(ReadValue(file), L"");
  ASSERT_TRUE(Store(file, L"1234"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
  EXPECT_EQ(ReadBytes(folder_ / "repo" / "Tovrel.ini"), "[DATA]\r\nHIGHSCORE=1234\r\n");

  const fs::path intoNowhere = folder_ / "nowhere.ini";
  fs::create_symlink("missing/folder/Tovrel.ini", intoNowhere);
  EXPECT_EQ(ReadValue(intoNowhere), L"");
  EXPECT_FALSE(Store(intoNowhere)) << "no folder is made where a link points";
  EXPECT_FALSE(fs::exists(folder_ / "missing"));

  // What a link leads to is read and replaced only when it is a regular file.
  ASSERT_EQ(::mkfifo((folder_ / "pipe").c_str(), 0600), 0);
  for (const char* target : {"pipe", "/dev/null", "repo"}) {
    SCOPED_TRACE(target);
    const fs::path link = folder_ / (std::string("to ") + (target[0] == '/' ? "device" : target));
    fs::create_symlink(target, link);
    EXPECT_EQ(ReadValue(link), L"");
    EXPECT_FALSE(Store(link));
  }
  EXPECT_TRUE(fs::is_fifo(folder_ / "pipe"));

  const fs::path loop = folder_ / "loop.ini";
  fs::create_symlink("loop2.ini", loop);
  fs::create_symlink("loop.ini", folder_ / "loop2.ini");
  EXPECT_EQ(ReadValue(loop), L"");
  EXPECT_FALSE(Store(loop));
}

// A write killed before its rename leaves its temporary file and the file as it
// was; the next write removes the leftover.
TEST_F(ProfileFile, ATemporaryFileOutlivesItsWriterOnlyUntilTheNextWrite) {
  fs::create_directory(folder_ / "repo");
  WriteBytes(folder_ / "repo" / "Tovrel.ini", kOld);
  const fs::path file = folder_ / "Tovrel.ini";
  fs::create_symlink("repo/Tovrel.ini", file);
  const std::vector<std::string> clean = Listing(folder_);

  StoppedWriter killed(Wide(file), L"111");
  EXPECT_EQ(Listing(folder_).size(), clean.size() + 1) << "the writer has its temporary file";
  ::kill(killed.Pid(), SIGKILL);
  const int status = killed.Finish();
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadBytes(folder_ / "repo" / "Tovrel.ini"), kOld) << "the file is as it was";
  EXPECT_EQ(Listing(folder_).size(), clean.size() + 1) << "the killed writer left its file";
  ASSERT_TRUE(Store(file, L"222"));
  EXPECT_EQ(Listing(folder_), clean) << "the next write removes the leftover";
  EXPECT_EQ(ReadValue(file), L"222");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
}

namespace {

pid_t StartWriter(const fs::path& file, const std::wstring& key, const std::wstring& value) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(platform::profile::WriteProfileValue(L"DATA", key, value, Wide(file)) ? 0 : 1);
  }
  return child;
}

}  // namespace

// Two games storing at nearly the same time: the second waits until the first has
// renamed its file, then reads the file again, so that neither write is lost.
TEST_F(ProfileFile, TwoWritesAtOnceLoseNeitherWrite) {
  const fs::path file = folder_ / "Tovrel.ini";
  WriteBytes(file, "[DATA]\r\nHIGHSCORE=400\r\n");
  StoppedWriter first(Wide(file), L"333");
  const pid_t second = StartWriter(file, L"OTHER", L"5");
  int secondStatus = 0;
  bool ended = false;
  EXPECT_TRUE(WaitUntil([&] {
    ended = ::waitpid(second, &secondStatus, WNOHANG) == second;
    return ended || WaitsForALock(second);
  })) << "the second writer neither ended nor waited";
  EXPECT_FALSE(ended) << "the second write did not wait for the first";
  first.GoOn();
  const int firstStatus = first.Finish();
  if (!ended) ::waitpid(second, &secondStatus, 0);
  EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0);
  EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0);
  EXPECT_EQ(ReadBytes(file), "[DATA]\r\nHIGHSCORE=333\r\nOTHER=5\r\n");
  EXPECT_EQ(Listing(folder_), std::vector<std::string>{"Tovrel.ini"});
}

namespace {

// Makes `text` a file at `path` with the given mode and owner.
void PutFile(const fs::path& path, const std::string& text, mode_t mode = 0644, uid_t owner = 0,
             gid_t group = 0) {
  WriteBytes(path, text);
  EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
  EXPECT_EQ(::chmod(path.c_str(), mode), 0);
}

void PutFolder(const fs::path& path, mode_t mode, uid_t owner = 0, gid_t group = 0) {
  fs::create_directories(path);
  EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
  EXPECT_EQ(::chmod(path.c_str(), mode), 0);
}

// Everything below a folder with its bytes (links as their target text), so that a
// test sees any file that appears, goes or changes.
std::vector<std::string> Contents(const fs::path& root) {
  std::vector<std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path path = entry.path();
    std::string line = path.lexically_relative(root).string();
    if (fs::is_symlink(fs::symlink_status(path))) {
      line += " -> " + fs::read_symlink(path).string();
    } else if (fs::is_regular_file(fs::symlink_status(path))) {
      line += ": " + ReadBytes(path);
    }
    contents.push_back(line);
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

// A second user of the machine, made for this test run and removed after it. The
// player is the user the tests run as; the other user acts through setpriv.
class OtherUser : public TemporaryFolder {
 protected:
  static void SetUpTestSuite() {
    if (::geteuid() != 0) return;
    name_ = "tovrel-other-" + std::to_string(::getpid());
    if (std::system(("useradd --no-create-home --shell /usr/sbin/nologin " + name_).c_str()) != 0) {
      name_.clear();
      return;
    }
    FILE* id = ::popen(("id -u " + name_ + "; id -g " + name_).c_str(), "r");
    unsigned long uid = 0, gid = 0;
    if (id == nullptr || std::fscanf(id, "%lu %lu", &uid, &gid) != 2) name_.clear();
    if (id != nullptr) ::pclose(id);
    uid_ = static_cast<uid_t>(uid);
    gid_ = static_cast<gid_t>(gid);
  }
  static void TearDownTestSuite() {
    if (!name_.empty()) (void)!std::system(("userdel " + name_).c_str());
    name_.clear();
  }
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make a second user with useradd";
    ASSERT_FALSE(name_.empty()) << "useradd did not make the second user";
    TemporaryFolder::SetUp();
    ::chmod(folder_.c_str(), 0755);  // the other user may look around
  }

  // Runs a shell command as the other user; true when it succeeded.
  static bool AsOther(const std::string& command) {
    std::string quoted;
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    const std::string line = "setpriv --reuid=" + std::to_string(uid_) + " --regid=" +
                             std::to_string(gid_) + " --clear-groups -- sh -c '" + quoted + "'";
    return std::system(line.c_str()) == 0;
  }

  static inline std::string name_;
  static inline uid_t uid_ = 0;
  static inline gid_t gid_ = 0;
};

const std::string kPrecious = "[DATA]\r\nHIGHSCORE=7\r\n# the player's own file\r\n";

}  // namespace

// The settings file is a link of the player's into a folder that others can write,
// and another user puts a link of theirs to one of the player's files at the link's
// end. The kernel would not follow that link in a sticky folder; in any such
// folder, nothing the player owns is ever written through it.
TEST_F(OtherUser, ALinkPlantedInAFolderOthersCanWriteLeadsNoWriteAstray) {
  const struct {
    const char* name;
    mode_t mode;
    bool otherOwnsFolder;
    std::wstring read;  // what the player reads through the planted link
  } cases[] = {
      {"sticky, everybody writes", 01777, false, L""},
      {"sticky, the other user's", 01777, true, L"7"},
      {"everybody writes", 0777, false, L"7"},
      {"the other user's", 0755, true, L"7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = folder_ / c.name;
    PutFolder(root / "home", 0755);
    PutFolder(root / "config", 0755);
    PutFolder(root / "shared", c.mode, c.otherOwnsFolder ? uid_ : 0, c.otherOwnsFolder ? gid_ : 0);
    PutFile(root / "home" / "precious", kPrecious);
    fs::create_symlink(root / "shared" / "Tovrel.ini", root / "config" / "Tovrel.ini");
    ASSERT_TRUE(AsOther("ln -s \"" + (root / "home" / "precious").string() + "\" \"" +
                        (root / "shared" / "Tovrel.ini").string() + "\""));
    const std::vector<std::string> before = Contents(root);
    const fs::path file = root / "config" / "Tovrel.ini";

    EXPECT_EQ(ReadValue(file), c.read);
    EXPECT_FALSE(Store(file, L"90")) << "the best is reported as not stored";
    EXPECT_EQ(Contents(root), before) << "a file was written, made or removed";
  }
}

// A file on a way that someone else can change is read, since a best is a best,
// but is not replaced: the rename could land anywhere that other user chose. A
// sticky folder on the way is harmless where the entry in it is the player's, as a
// game folder made under /tmp.
TEST_F(OtherUser, AFileOthersCouldMoveIsReadButNotReplaced) {
  enum Owner { kMine, kOthers, kOthersGroup };  // the folder's user or group
  struct Step {
    std::string path;
    mode_t mode;
    Owner owner;
  };
  const struct {
    const char* name;
    std::vector<Step> folders;  // made in order, below the case's folder
    std::vector<std::pair<std::string, std::string>> links;  // where, target below the case
    std::string file;                                        // where the settings file's text lies
    bool stored;
  } cases[] = {
      {"in a folder everybody writes", {{"shared", 0777, kMine}}, {}, "shared/Tovrel.ini", false},
      {"in a sticky folder everybody writes",
       {{"shared", 01777, kMine}},
       {},
       "shared/Tovrel.ini",
       false},
      {"in a folder of the other user",
       {{"shared", 0755, kOthers}},
       {},
       "shared/Tovrel.ini",
       false},
      {"in a folder of the other user's group",
       {{"shared", 0775, kOthersGroup}},
       {},
       "shared/Tovrel.ini",
       false},
      // A user's private group (root's here) is the user's own.
      {"in a folder of the player's own group", {{"own", 0775, kMine}}, {}, "own/Tovrel.ini", true},
      {"below a folder everybody writes",
       {{"shared", 0777, kMine}, {"shared/mine", 0700, kMine}},
       {},
       "shared/mine/Tovrel.ini",
       false},
      {"linked into a folder everybody writes",
       {{"config", 0755, kMine}, {"shared", 0777, kMine}},
       {{"config/Tovrel.ini", "shared/Tovrel.ini"}},
       "shared/Tovrel.ini",
       false},
      {"linked through a folder everybody writes back home",
       {{"config", 0755, kMine}, {"shared", 0777, kMine}, {"repo", 0755, kMine}},
       {{"config/Tovrel.ini", "shared/next.ini"}, {"shared/next.ini", "repo/Tovrel.ini"}},
       "repo/Tovrel.ini",
       false},
      // The player's own entries in a sticky folder stay the player's.
      {"below a sticky folder, in the player's own",
       {{"sticky", 01777, kMine}, {"sticky/mine", 0700, kMine}},
       {},
       "sticky/mine/Tovrel.ini",
       true},
      {"linked through the player's link in a sticky folder",
       {{"config", 0755, kMine}, {"sticky", 01777, kMine}, {"repo", 0755, kMine}},
       {{"config/Tovrel.ini", "sticky/next.ini"}, {"sticky/next.ini", "repo/Tovrel.ini"}},
       "repo/Tovrel.ini",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = folder_ / c.name;
    PutFolder(root, 0755);
    for (const Step& folder : c.folders) {
      PutFolder(root / folder.path, folder.mode, folder.owner == kOthers ? uid_ : 0,
                folder.owner == kOthersGroup ? gid_ : 0);
    }
    for (const auto& [where, target] : c.links) fs::create_symlink(root / target, root / where);
    PutFile(root / c.file, kOld);
    const fs::path file = root / (c.links.empty() ? c.file : c.links.front().first);
    const std::vector<std::string> before = Contents(root);

    EXPECT_EQ(ReadValue(file), L"400");
    EXPECT_EQ(Store(file), c.stored);
    if (c.stored) {
      EXPECT_EQ(ReadBytes(root / c.file), kNew);
    } else {
      EXPECT_EQ(Contents(root), before) << "a file was written, made or removed";
    }
  }
}

// What a write removes besides its own temporary file: only leftovers of the game's
// own temporary naming in the folder it writes, owned by the player, that no live
// writer holds locked, whatever their names say of a process.
TEST_F(OtherUser, TheCleanUpRemovesOnlyTheGamesOwnDeadLeftovers) {
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  const std::string deadPid = std::to_string(dead);
  const struct {
    std::string name;
    bool otherOwns;
    bool locked;
    bool removed;
  } cases[] = {
      {".Tovrel.ini.tovrel-Ab3dE9", false, false, true},
      {".Tovrel.ini.tovrel-Ab3dE9x", false, false, false},
      {".Tovrel.ini.tovrel-Ab3d", false, false, false},
      {".Tovrel.ini.tovrel-Ab3dE!", false, false, false},
      {".Tovrel.ini.tovrel-Zz0000", false, true, false},  // a writer still at work
      {".Tovrel.ini.tovrel-Yy1111", true, false, false},
      {".Tovrel.ini.tmp." + deadPid, false, false, false},
      {".thesis.txt.tmp." + deadPid, false, false, false},
      {".thesis.txt.tovrel-Ab3dE9", false, false, false},
      {"thesis.txt", false, false, false},
  };
  const fs::path docs = folder_ / "docs";
  PutFolder(docs, 0755);
  PutFile(docs / "Tovrel.ini", kOld);
  std::vector<int> locks;
  for (const auto& c : cases) {
    PutFile(docs / c.name, "the player's text\n", 0644, c.otherOwns ? uid_ : 0,
            c.otherOwns ? gid_ : 0);
    if (c.locked) {
      // Another writer, in a pid namespace of its own say, holds its file.
      const int fd = ::open((docs / c.name).c_str(), O_RDONLY | O_CLOEXEC);
      EXPECT_EQ(::flock(fd, LOCK_EX), 0);
      locks.push_back(fd);
    }
  }
  fs::create_symlink(".Tovrel.ini.tovrel-Ab3dE9", docs / ".Tovrel.ini.tovrel-LnkLnk");
  ASSERT_TRUE(Store(docs / "Tovrel.ini"));
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(fs::symlink_status(docs / c.name)), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(docs / ".Tovrel.ini.tovrel-LnkLnk")))
      << "a link is no leftover";
  for (int fd : locks) ::close(fd);
}

// The clean-up of a write through a link runs in the folder of the link's end,
// where the player keeps other files.
TEST_F(ProfileFile, TheCleanUpLeavesThePlayersFilesBesideALinksEnd) {
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  fs::create_directory(folder_ / "docs");
  WriteBytes(folder_ / "docs" / "thesis.txt", kOld);
  const fs::path draft = folder_ / "docs" / (".thesis.txt.tmp." + std::to_string(dead));
  WriteBytes(draft, "chapter one\n");
  fs::create_symlink("docs/thesis.txt", folder_ / "Tovrel.ini");
  ASSERT_TRUE(Store(folder_ / "Tovrel.ini"));
  EXPECT_EQ(ReadBytes(draft), "chapter one\n");
}

// A name that the writer's pid would give, taken first (here by a folder, which
// nobody can unlink as a file), does not keep the best from being stored.
TEST_F(ProfileFile, ATemporaryNameTakenFirstDoesNotBlockTheWrite) {
  const fs::path file = folder_ / "Tovrel.ini";
  WriteBytes(file, kOld);
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    char byte = 0;
    (void)!::read(go[0], &byte, 1);
    ::_exit(Store(file) ? 0 : 1);
  }
  fs::create_directory(folder_ / (".Tovrel.ini.tmp." + std::to_string(writer)));
  for (int pid = 1; pid <= 50; ++pid) {  // and names the next processes would get
    WriteBytes(folder_ / (".Tovrel.ini.tmp." + std::to_string(writer + pid)), "planted");
  }
  EXPECT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ::waitpid(writer, &status, 0);
  ::close(go[0]);
  ::close(go[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write failed";
  EXPECT_EQ(ReadBytes(file), kNew);
}

// A new settings file is as private as the player's umask makes new files; an
// existing one keeps its mode whatever the umask.
TEST_F(ProfileFile, ANewFileFollowsTheUmask) {
  const struct {
    mode_t umask;
    mode_t mode;
  } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {027, 0640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask);
    const fs::path file = folder_ / ("umask" + std::to_string(c.umask)) / "Tovrel.ini";
    const mode_t saved = ::umask(c.umask);
    const bool stored = Store(file);
    ::umask(saved);
    ASSERT_TRUE(stored);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u) << "the settings folder is the player's own";
  }
  const fs::path kept = folder_ / "kept.ini";
  WriteBytes(kept, kOld);
  ::chmod(kept.c_str(), 0604);
  const mode_t saved = ::umask(077);
  EXPECT_TRUE(Store(kept));
  ::umask(saved);
  struct stat info {};
  ASSERT_EQ(::stat(kept.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
}

// A settings file larger than any the game writes reads as no file and is never
// rewritten, so that a huge or sparse file neither fills the memory nor the disk.
TEST_F(ProfileFile, AHugeFileIsUnreadableAndNeverRewritten) {
  const std::string head = "[DATA]\r\nHIGHSCORE=400\r\n";
  const struct {
    const char* name;
    std::uint64_t size;
    bool readable;
    std::wstring best;  // what is stored
    bool stored;
  } cases[] = {
      {"the largest that is read", platform::profile::kLargestProfileFile, true, L"999", true},
      // and a file that the new best would make larger is not written
      {"the largest, a longer best", platform::profile::kLargestProfileFile, true, L"4000", false},
      {"one byte more", platform::profile::kLargestProfileFile + 1, false, L"999", false},
      {"1.5 GB, sparse", 1'500'000'000ull, false, L"999", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = folder_ / "Tovrel.ini";
    WriteBytes(file, head);
    fs::resize_file(file, c.size);  // the rest NULs, as a sparse file reads
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    EXPECT_EQ(ReadValue(file), c.readable ? L"400" : L"");
    EXPECT_EQ(Store(file, c.best), c.stored);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    if (c.stored) {
      EXPECT_EQ(ReadValue(file), c.best);
    } else {
      EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
      EXPECT_EQ(after.st_blocks, before.st_blocks) << "the file was filled in";
      EXPECT_EQ(static_cast<std::uint64_t>(after.st_size), c.size);
    }
    fs::remove(file);
  }
}
