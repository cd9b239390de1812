// The Linux profile functions against Windows' own: one table of settings files,
// each written twice into a temporary folder. Windows' GetPrivateProfileStringW and
// WritePrivateProfileStringW (Wine's kernel32, called by tests/win32/profile_probe.cpp,
// the read through the game's own path) read one copy and store a new best into it; the
// Linux code does the same with the other. Both must read the same text and the
// same number, and each must read the best that the other stored.
//
// Run by the Windows build's tests, which name the probe in TOVREL_PROFILE_PROBE
// and Wine in TOVREL_WINE, with the Wine prefix and its Japanese locale set up.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Profile.h"
#include "platform/Text.h"
#include "rgn/mod_RGN_Proc.h"
#include "tests/ProfileBytes.h"

using namespace std::string_literals;
using testing_support::kBe;
using testing_support::kLe;
using testing_support::kUtf8Mark;
using testing_support::Utf16;
namespace fs = std::filesystem;

namespace {

constexpr char kBest[] = "987654";

// What a file must read alike on both systems. Whatever the agreement, each side
// stores the best and reads it back from its own copy.
enum class Agreement {
  All,      // the buffer, the game's text and its number; each reads the other's best
  Number,   // the number the game takes, and each reads the other's best; the text
            // differs for the reason given
  OwnBest,  // the systems split the file into other lines, for the reason given:
            // only each side's own best is compared
};

struct Case {
  const char* name;
  std::string bytes;
  Agreement agreement = Agreement::All;
  const char* why = "";  // why the systems may differ, for any agreement but All
  // Windows rewrites the whole file when it stores, and here its rewrite changes
  // what another line means, so that it reads an older best back: a fault of
  // Windows that the Linux code, which changes only the entry's line, does not
  // share. Windows' copy is then not read back.
  bool windowsLosesTheBest = false;
};

constexpr char kNulRewritten[] =
    "Windows writes the name back cut at its NUL, and the cut name, trimmed, is DATA";

// Narrow files are in the system's code page on Windows (932 here) and UTF-8 on
// Linux: only the cases that say so hold bytes that read differently.
constexpr char kCodePage[] = "narrow text is code page 932 on Windows and UTF-8 on Linux";

std::vector<Case> Cases() {
  const std::string long600 = std::string(507, '0') + "123" + std::string(90, '4');
  const std::string huge = std::string(508, '0') + "98" + std::string(100000 - 510, '7');
  return {
      // Line breaks.
      {"LF", "[DATA]\nHIGHSCORE=11\n"},
      {"CR LF", "[DATA]\r\nHIGHSCORE=12\r\n"},
      {"CR alone", "[DATA]\rHIGHSCORE=13\r"},
      {"CR alone, key missing", "[DATA]\rNOTE=1\r[X]\rY=2\r"},
      {"CR alone, no DATA", "[X]\rY=2\r"},
      {"CR, then LF", "[DATA]\rHIGHSCORE=14\n"},
      {"LF, then CR", "[DATA]\nHIGHSCORE=15\r[X]\rY=1\r"},
      {"CR LF with a lone CR", "[DATA]\r\nA=1\rHIGHSCORE=16\r\n"},
      {"CR CR LF", "[DATA]\r\r\nHIGHSCORE=17\r\r\n"},
      {"LF CR", "[DATA]\n\rHIGHSCORE=18\n\r"},
      {"no break at the end", "[DATA]\r\nHIGHSCORE=19"},
      {"empty file", ""},
      {"only breaks", "\r\n\n\r\r\n"},
      {"DATA last without break", "[X]\r\nY=1\r\n[DATA]"},
      {"key missing before a blank line", "[DATA]\r\nA=1\r\n\r\n[X]\r\nHIGHSCORE=2\r\n"},
      // Blanks and tabs.
      {"blanks inside the brackets", "[ DATA ]\r\nHIGHSCORE=20\r\n"},
      {"tab inside the brackets", "[\tDATA]\r\nHIGHSCORE=21\r\n"},
      {"blanks and tabs around everything", "  [DATA]  \r\n\t HIGHSCORE \t=\t 22 \t\r\n"},
      {"blank inside the key", "[DATA]\r\nHIGH SCORE=23\r\n"},
      {"blank inside the value", "[DATA]\r\nHIGHSCORE=2 4\r\n"},
      {"value of blanks", "[DATA]\r\nHIGHSCORE=   \r\n"},
      {"value of blanks at the end of the file", "[DATA]\r\nHIGHSCORE=   "},
      {"empty value at the end of the file", "[DATA]\r\nHIGHSCORE="},
      {"key without =", "[DATA]\r\nHIGHSCORE\r\n"},
      {"control blanks around the value", "[DATA]\r\nHIGHSCORE=\x0b\x0c\x1a" "25\x1a\x0b\r\n"},
      {"empty key first", "[DATA]\r\n=5\r\nHIGHSCORE=26\r\n"},
      {"two equals signs", "[DATA]\r\nHIGHSCORE==27\r\n"},
      {"text after the value", "[DATA]\r\nHIGHSCORE = 28 ; best\r\n"},
      // Quotes.
      {"double quotes", "[DATA]\r\nHIGHSCORE=\"29\"\r\n"},
      {"single quotes", "[DATA]\r\nHIGHSCORE='30'\r\n"},
      {"one quote", "[DATA]\r\nHIGHSCORE=\"31\r\n"},
      {"mismatched quotes", "[DATA]\r\nHIGHSCORE=\"32'\r\n"},
      {"empty quotes", "[DATA]\r\nHIGHSCORE=\"\"\r\n"},
      {"a lone quote", "[DATA]\r\nHIGHSCORE=\"\r\n"},
      {"quoted blanks", "[DATA]\r\nHIGHSCORE= \" 33 \" \r\n"},
      {"doubled quotes", "[DATA]\r\nHIGHSCORE=\"\"34\"\"\r\n"},
      // NUL bytes.
      {"NUL in the section name", "[DA\0TA]\r\nHIGHSCORE=35\r\n"s},
      {"NUL after the section name", "[DATA\0junk]\r\nHIGHSCORE=36\r\n"s},
      {"NUL after the key", "[DATA]\r\nHIGHSCORE\0junk=37\r\n"s},
      {"NUL in the key", "[DATA]\r\nHIGH\0SCORE=38\r\n"s},
      {"NUL in the value", "[DATA]\r\nHIGHSCORE=3\0" "9\r\n"s},
      {"NUL before the section", "\0[DATA]\r\nHIGHSCORE=40\r\n"s},
      {"a line of NULs", "[DATA]\r\n\0\0\0\r\nHIGHSCORE=41\r\n"s},
      {"blanks and a NUL in the brackets", "[ DATA \0x ]\r\nHIGHSCORE=86\r\n"s, Agreement::All,
       kNulRewritten, true},
      {"blanks and a NUL after the key", "[DATA]\r\nHIGHSCORE \0x =87\r\n"s, Agreement::All,
       kNulRewritten, true},
      {"blanks and a NUL in the value", "[DATA]\r\nHIGHSCORE= 88 \0 x\r\n"s},
      {"a NUL in a quoted value", "[DATA]\r\nHIGHSCORE=\"89\0\"\r\n"s},
      // Byte-order marks and UTF-16.
      {"UTF-8 with mark", kUtf8Mark + "[DATA]\r\nHIGHSCORE=42\r\n"},
      {"UTF-16LE with mark", kLe + Utf16(u"[DATA]\r\nHIGHSCORE=43\r\n")},
      {"UTF-16BE with mark", kBe + Utf16(u"[DATA]\r\nHIGHSCORE=44\r\n", false)},
      {"UTF-16LE, LF only", kLe + Utf16(u"[DATA]\nHIGHSCORE=45\n")},
      {"UTF-16LE, CR only", kLe + Utf16(u"[DATA]\rHIGHSCORE=46\r")},
      {"UTF-16LE, an odd last byte", kLe + Utf16(u"[DATA]\r\nHIGHSCORE=47\r\n") + "\x0A"},
      {"UTF-16LE without mark", Utf16(u"[DATA]\r\nHIGHSCORE=48\r\n")},
      {"UTF-16LE, Japanese around", kLe + Utf16(u"[\u8A2D\u5B9A]\r\nA=\u30D7\r\n[DATA]\r\nHIGHSCORE=49\r\n")},
      {"UTF-16LE, ideographic spaces around the value",
       kLe + Utf16(u"[DATA]\r\nHIGHSCORE=\u3000" u"50\u3000\r\n")},
      {"UTF-16LE, no-break spaces around the value",
       kLe + Utf16(u"[DATA]\r\nHIGHSCORE=\u00A0" u"51\u00A0\r\n")},
      {"UTF-16LE, full-width digits", kLe + Utf16(u"[DATA]\r\nHIGHSCORE=\uFF15\uFF12\r\n")},
      {"UTF-16LE, dotted capital I in the key", kLe + Utf16(u"[DATA]\r\nH\u0130GHSCORE=53\r\n")},
      {"UTF-16LE, dotless small i in the key", kLe + Utf16(u"[DATA]\r\nH\u0131GHSCORE=54\r\n")},
      {"UTF-16LE, long s in the key", kLe + Utf16(u"[DATA]\r\nHIGH\u017FCORE=55\r\n")},
      {"UTF-16LE, full-width section", kLe + Utf16(u"[\uFF24\uFF21\uFF34\uFF21]\r\nHIGHSCORE=56\r\n")},
      {"UTF-8 with mark, ideographic spaces", kUtf8Mark + "[DATA]\r\nHIGHSCORE=\xE3\x80\x80" "57\xE3\x80\x80\r\n"},
      {"UTF-8 with mark, a cut-off character", kUtf8Mark + "[DATA]\r\nHIGHSCORE=58\xE3\x81\r\n"},
      {"UTF-8 with mark, an overlong slash", kUtf8Mark + "[DATA]\r\nHIGHSCORE=59\xC0\xAF\r\n"},
      {"UTF-8 with mark, a surrogate", kUtf8Mark + "[DATA]\r\nHIGHSCORE=60\xED\xA0\x80\r\n"},
      {"UTF-8 with mark, overlong forms", kUtf8Mark + "[DATA]\r\nHIGHSCORE=90\xE0\x80\x80\xF0\x80\x80\x80\r\n"},
      {"UTF-8 with mark, beyond Unicode", kUtf8Mark + "[DATA]\r\nHIGHSCORE=91\xF4\x90\x80\x80\xF5\x80\x80\x80\r\n"},
      {"UTF-8 with mark, cut off at the end", kUtf8Mark + "[DATA]\r\nHIGHSCORE=92\xF0\x9F\x98"},
      {"UTF-8 with mark, the last characters before surrogates and beyond",
       kUtf8Mark + "[DATA]\r\nHIGHSCORE=93\xED\x9F\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF\r\n"},
      {"UTF-8 with mark, a lead byte then ASCII", kUtf8Mark + "[DATA]\r\nHIGHSCORE=94\xC3" "A\xE3\x81" "B\r\n"},
      {"UTF-8 with mark, stray bytes", kUtf8Mark + "[DATA]\r\nHIGHSCORE=61\x80\xBF\xFE\xFF\r\n"},
      {"a mark in the middle", "[DATA]\r\n\xEF\xBB\xBFHIGHSCORE=62\r\n"},
      // Duplicates, and keys before any section.
      {"two DATA sections, the key in the second", "[DATA]\r\nA=1\r\n[DATA]\r\nHIGHSCORE=63\r\n"},
      {"two DATA sections, the key in both", "[DATA]\r\nHIGHSCORE=64\r\n[data]\r\nHIGHSCORE=2\r\n"},
      {"the key twice", "[DATA]\r\nHIGHSCORE=65\r\nhighscore=2\r\n"},
      {"the key before any section", "HIGHSCORE=66\r\n[DATA]\r\nA=1\r\n"},
      {"names in small letters", "[data]\r\nhighscore=67"},
      {"an empty section name", "[]\r\nHIGHSCORE=68\r\n[DATA]\r\n"},
      {"brackets twice", "[[DATA]]\r\nHIGHSCORE=69\r\n"},
      {"a second closing bracket", "[DATA]]\r\nHIGHSCORE=70\r\n"},
      {"a bracket in the name", "[DATA] x]\r\nHIGHSCORE=71\r\n"},
      {"no closing bracket", "[DATA\r\nHIGHSCORE=72\r\n"},
      // Comments.
      {"a comment line of the key", "[DATA]\r\n;HIGHSCORE=1\r\nHIGHSCORE=73\r\n"},
      {"a hash line of the key", "[DATA]\r\n#HIGHSCORE=1\r\nHIGHSCORE=74\r\n"},
      {"a comment after the brackets", "[DATA] ; best\r\nHIGHSCORE=75\r\n"},
      {"a commented section", "; [DATA]\r\nHIGHSCORE=1\r\n[DATA]\r\nHIGHSCORE=76\r\n"},
      {"DOS end of file", "[DATA]\r\nHIGHSCORE=77\r\n\x1a"},
      // Long lines.
      {"a value of 600 characters", "[DATA]\r\nHIGHSCORE=" + long600 + "\r\n"},
      {"a value of 100,000 characters", "[DATA]\r\nHIGHSCORE=" + huge + "\r\n"},
      {"a quoted value of 600 characters", "[DATA]\r\nHIGHSCORE=\"" + long600 + "\"\r\n"},
      {"a quoted value of 509 characters",
       "[DATA]\r\nHIGHSCORE=\"" + std::string(506, '0') + "789\"\r\n"},
      {"a line of 200,000 characters first", std::string(200000, 'x') + "\r\n[DATA]\r\nHIGHSCORE=78\r\n"},
      {"a section name of 1,000 characters", "[" + std::string(1000, 'S') + "]\r\nA=1\r\n[DATA]\r\nHIGHSCORE=79\r\n"},
      {"blanks after the key", "[DATA]\r\nHIGHSCORE" + std::string(600, ' ') + "=80\r\n"},
      // Bytes that are not UTF-8 in a narrow file.
      {"Shift_JIS digits", "[DATA]\r\nHIGHSCORE=\x82\x50\x82\x51\r\n", Agreement::Number, kCodePage},
      {"a byte of 0x80 after the digits", "[DATA]\r\nHIGHSCORE=81\x80\r\n", Agreement::Number,
       kCodePage},
      {"UTF-8 text elsewhere", "[DATA]\r\nA=\xE3\x83\x97\r\nHIGHSCORE=82\r\n"},
      {"Latin-1 text elsewhere", "[DATA]\r\nA=caf\xE9\r\nHIGHSCORE=83\r\n"},
      {"a lead byte before the line break", "[DATA]\r\nA=\x82\r\nHIGHSCORE=84\r\n"},
      {"a lead byte before the closing bracket", "[DATA]\r\n[X\x83]\r\nHIGHSCORE=85\r\n",
       Agreement::OwnBest, kCodePage},
  };
}

// --- Answers ----------------------------------------------------------------------

struct Answer {
  std::string raw;     // the buffer up to its NUL, as UTF-16 units
  std::string text;    // what the game reads
  std::int32_t number = 0;
  std::string stored;  // "1", "0" or "-"

  std::string Describe() const {
    return "buffer " + raw + ", text " + text + ", number " + std::to_string(number) +
           ", stored " + stored;
  }
};

// UTF-16 units in hexadecimal joined by ".", "-" for empty text: the probe's format.
std::string Units(const std::wstring& text) {
  if (text.empty()) return "-";
  std::string out;
  for (const char16_t unit : testing_support::Utf16Units(text)) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%s%04X", out.empty() ? "" : ".", static_cast<unsigned>(unit));
    out += hex;
  }
  return out;
}

std::wstring Wide(const fs::path& path) {
  std::wstring wide;
  for (char c : path.native()) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

Answer LinuxReads(const fs::path& file, bool storeBest) {
  const std::wstring path = Wide(file);
  std::wstring buffer(512, L' ');
  platform::profile::ReadProfileValue(L"DATA", L"HIGHSCORE", buffer, 511, path);
  Answer answer;
  answer.raw = Units(buffer.substr(0, buffer.find(L'\0')));
  const std::wstring text = mod_RGN_Proc::ReadIniFile(path, L"DATA", L"HIGHSCORE");
  answer.text = Units(text);
  answer.number = platform::CLng(platform::Val(text));
  answer.stored = "-";
  if (storeBest) {
    answer.stored = mod_RGN_Proc::WriteIniFile(path, L"DATA", L"HIGHSCORE", L"987654") ? "1" : "0";
  }
  return answer;
}

// Runs the probe under Wine over copies 0 .. count - 1 in folder; its answers by
// index, and anything it said that was not an answer in `trouble`.
std::map<int, Answer> WindowsReads(const fs::path& folder, int count, bool storeBest,
                                   std::string& trouble) {
  std::string windowsFolder = "Z:" + folder.string();
  for (char& c : windowsFolder) c = c == '/' ? '\\' : c;
  const char* wine = ::getenv("TOVREL_WINE");
  const char* probe = ::getenv("TOVREL_PROFILE_PROBE");
  const std::string command = "'" + std::string(wine) + "' '" + probe + "' " +
                              (storeBest ? kBest : "-") + " '" + windowsFolder + "' " +
                              std::to_string(count) + " 2>/dev/null";
  std::map<int, Answer> answers;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) {
    trouble = "could not start " + command;
    return answers;
  }
  std::string output;
  char chunk[1 << 16];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    output.append(chunk, got);
  }
  const int status = ::pclose(pipe);
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    int index = -1;
    Answer answer;
    if (in >> index >> answer.raw >> answer.text >> answer.number >> answer.stored) {
      answers[index] = answer;
    } else {
      trouble += line.substr(0, 200) + "\n";
    }
  }
  if (status != 0) trouble += "the probe ended with status " + std::to_string(status) + "\n";
  return answers;
}

// The bytes of a case as C escapes, the first 160 of a long one.
std::string Escaped(const std::string& bytes) {
  std::string out = "\"";
  for (std::size_t i = 0; i < bytes.size() && i < 160; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  out += "\"";
  if (bytes.size() > 160) out += " ... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "tovrel_differential_XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

TEST(ProfileDifferential, LinuxReadsAndWritesAsWindowsDoes) {
  ASSERT_NE(::getenv("TOVREL_WINE"), nullptr) << "run from the Windows build's tests";
  ASSERT_NE(::getenv("TOVREL_PROFILE_PROBE"), nullptr) << "run from the Windows build's tests";
  const std::vector<Case> cases = Cases();
  const int count = static_cast<int>(cases.size());
  TemporaryFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  const fs::path windowsCopies = folder.Path() / "windows";
  const fs::path linuxCopies = folder.Path() / "linux";
  const auto copy = [](const fs::path& root, int i) {
    return root / std::to_string(i) / "Tovrel.ini";
  };
  for (int i = 0; i < count; ++i) {
    Write(copy(windowsCopies, i), cases[i].bytes);
    Write(copy(linuxCopies, i), cases[i].bytes);
  }

  // Each side reads its copy and stores the best; then each reads the other's.
  std::string trouble;
  const std::map<int, Answer> windows = WindowsReads(windowsCopies, count, true, trouble);
  ASSERT_EQ(trouble, "");
  std::vector<Answer> linux;
  for (int i = 0; i < count; ++i) linux.push_back(LinuxReads(copy(linuxCopies, i), true));
  const std::map<int, Answer> windowsOfLinux = WindowsReads(linuxCopies, count, false, trouble);
  ASSERT_EQ(trouble, "");
  const std::map<int, Answer> windowsOwn = WindowsReads(windowsCopies, count, false, trouble);
  ASSERT_EQ(trouble, "");

  const std::string best = Units(L"987654");
  for (int i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.name) + ": " + Escaped(c.bytes));
    ASSERT_TRUE(windows.count(i) && windowsOfLinux.count(i) && windowsOwn.count(i))
        << "no answer from Windows";
    const Answer& w = windows.at(i);
    const Answer& l = linux[i];
    const std::string both = "\n  Windows: " + w.Describe() + "\n  Linux:   " + l.Describe();
    switch (c.agreement) {
      case Agreement::All:
        EXPECT_TRUE(w.raw == l.raw && w.text == l.text && w.number == l.number) << both;
        break;
      case Agreement::Number:
        EXPECT_EQ(w.number, l.number) << both;
        [[fallthrough]];
      case Agreement::OwnBest:
        std::printf("%s: may differ, %s%s\n", c.name, c.why, both.c_str());
        break;
    }
    EXPECT_TRUE(w.stored == "1" && l.stored == "1") << "storing the best failed" << both;
    const auto isBest = [&best](const Answer& a) { return a.text == best && a.number == 987654; };
    const Answer linuxOwn = LinuxReads(copy(linuxCopies, i), false);
    EXPECT_TRUE(isBest(linuxOwn)) << "Linux reads its own best as " << linuxOwn.Describe();
    if (c.windowsLosesTheBest) {
      EXPECT_FALSE(isBest(windowsOwn.at(i))) << "Windows keeps its best now: the case can go";
      std::printf("%s: Windows reads its own best as %s: %s\n", c.name,
                  windowsOwn.at(i).Describe().c_str(), c.why);
    } else {
      EXPECT_TRUE(isBest(windowsOwn.at(i)))
          << "Windows reads its own best as " << windowsOwn.at(i).Describe();
    }
    if (c.agreement != Agreement::OwnBest && !c.windowsLosesTheBest) {
      const Answer linuxOfWindows = LinuxReads(copy(windowsCopies, i), false);
      EXPECT_TRUE(isBest(linuxOfWindows))
          << "Linux reads Windows' best as " << linuxOfWindows.Describe();
    }
    if (c.agreement == Agreement::OwnBest) continue;
    EXPECT_TRUE(isBest(windowsOfLinux.at(i)))
        << "Windows reads Linux's best as " << windowsOfLinux.at(i).Describe();
  }
}
