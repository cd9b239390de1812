// The text of a settings file without the file: what a file's bytes read as, and
// the bytes that setting one entry leaves, in every encoding and with every kind of
// line break a file may come with.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/ProfileText.h"
#include "tests/ProfileBytes.h"

using namespace std::string_literals;
using platform::profile::CanStore;
using platform::profile::FindValue;
using platform::profile::WithValue;

namespace {

using testing_support::kBe;
using testing_support::kLe;
using testing_support::kUtf8Mark;
using testing_support::Utf16;

// A character beyond 16 bits, to check that wide text crosses every encoding whole
// whether wchar_t holds UTF-16 units or code points.
std::wstring Clef() {
  if constexpr (sizeof(wchar_t) == 4) {
    return {static_cast<wchar_t>(0x1D11E)};
  } else {
    return {static_cast<wchar_t>(0xD834), static_cast<wchar_t>(0xDD1E)};
  }
}
const std::wstring kClef = Clef();

}  // namespace

TEST(ProfileText, ReadsEveryEncoding) {
  const struct {
    const char* name;
    std::string bytes;
    std::wstring read;
  } cases[] = {
      {"narrow", "[DATA]\r\nHIGHSCORE=12\r\n", L"12"},
      {"UTF-8 with mark", kUtf8Mark + "[DATA]\r\nHIGHSCORE=\xE3\x83\x97\r\n", L"\u30D7"},
      {"UTF-16LE", kLe + Utf16(u"[DATA]\r\nHIGHSCORE=\u30D7 7\r\n"), L"\u30D7 7"},
      {"UTF-16BE", kBe + Utf16(u"[DATA]\r\nHIGHSCORE=\u30D7 7\r\n", false), L"\u30D7 7"},
      {"UTF-16LE, an odd last byte", kLe + Utf16(u"[DATA]\r\nHIGHSCORE=3") + "\x0A", L"3"},
      {"UTF-16LE, a lone surrogate", kLe + Utf16(u"[DATA]\r\nHIGHSCORE=\xD800" u"1"),
       L"\uFFFD1"},
      {"UTF-16LE beyond 16 bits", kLe + Utf16(u"[DATA]\r\nHIGHSCORE=\U0001D11E"), kClef},
      {"UTF-8 beyond 16 bits", "[DATA]\r\nHIGHSCORE=\xF0\x9D\x84\x9E", kClef},
      {"a mark alone", kLe, L""},
      {"nothing", "", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindValue(c.bytes, L"DATA", L"HIGHSCORE"), c.read);
  }
}

// How lines, names and values are told apart, with the breaks of any system and
// NULs where a damaged file has them.
TEST(ProfileText, LinesNamesAndValuesAreFoundAsWindowsFindsThem) {
  const struct {
    const char* name;
    std::string bytes;
    std::wstring read;
  } cases[] = {
      {"CR alone ends a line", "[DATA]\rHIGHSCORE=1\r", L"1"},
      {"CR in a file of LFs", "[DATA]\nA=1\rHIGHSCORE=2\n", L"2"},
      {"CR in a file of CR LFs", "[DATA]\r\nA=1\rHIGHSCORE=3\r\n", L"3"},
      {"LF CR", "[DATA]\n\rHIGHSCORE=4\n\r", L"4"},
      {"blanks inside the brackets", "[ \tDATA ]\nHIGHSCORE=5", L"5"},
      {"a NUL after the section name", "[DATA\0x]\nHIGHSCORE=6"s, L"6"},
      {"a NUL after the key", "[DATA]\nHIGHSCORE\0x=7"s, L"7"},
      {"a blank before the NUL stays in the name", "[DATA \0x]\nHIGHSCORE=8"s, L""},
      {"a NUL ends the value", "[DATA]\nHIGHSCORE= 9 \0 1"s, L"9 "},
      {"a NUL in the section name", "[DA\0TA]\nHIGHSCORE=1"s, L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindValue(c.bytes, L"DATA", L"HIGHSCORE"), c.read);
  }
}

// Bytes that are not UTF-8 read as U+FFFD: one for all the bytes of a sequence
// taken before it went wrong, one for each byte that starts none.
TEST(ProfileText, DamagedUtf8ReadsAsReplacementCharacters) {
  const struct {
    const char* name;
    std::string bytes;
    std::wstring read;
  } cases[] = {
      {"a cut-off character", "\xE3\x81\r", L"\uFFFD"},
      {"a lead byte before ASCII", "\xC3" "A", L"\uFFFD" L"A"},
      {"stray continuation bytes", "\x80\xBF", L"\uFFFD\uFFFD"},
      {"bytes that start nothing", "\xC0\xAF\xF5\xFF", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"overlong, stopped at its second byte", "\xE0\x80\x80", L"\uFFFD\uFFFD"},
      {"a surrogate, stopped at its second byte", "\xED\xA0\x80", L"\uFFFD\uFFFD"},
      {"beyond Unicode, stopped at its second byte", "\xF4\x90\x80\x80",
       L"\uFFFD\uFFFD\uFFFD"},
      {"cut off at the end of the file", "\xF0\x9F\x98", L"\uFFFD"},
      {"the last ones before the gaps", "\xED\x9F\xBF\xEF\xBF\xBD", L"\uD7FF\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindValue("[DATA]\nHIGHSCORE=" + c.bytes, L"DATA", L"HIGHSCORE"), c.read);
  }
}

// Storing keeps the file's mark, its units and its line breaks; a file that has no
// break yet gets CR LF.
TEST(ProfileText, AnEntryIsWrittenInTheFilesOwnEncodingAndBreaks) {
  const struct {
    const char* name;
    std::string before;
    std::wstring value;
    std::string after;
  } cases[] = {
      {"no file", "", L"5", "[DATA]\r\nHIGHSCORE=5\r\n"},
      {"line feeds", "[A]\nX=1\n", L"5", "[A]\nX=1\n[DATA]\nHIGHSCORE=5\n"},
      {"CR LF", "[DATA]\r\nX=1\r\n", L"5", "[DATA]\r\nX=1\r\nHIGHSCORE=5\r\n"},
      {"CR alone", "[A]\rX=1\r", L"5", "[A]\rX=1\r[DATA]\rHIGHSCORE=5\r"},
      {"CR alone, the key in a last line", "[DATA]\rHIGHSCORE=1", L"5", "[DATA]\rHIGHSCORE=5"},
      {"CR alone, the section last", "[X]\rY=1\r[DATA]", L"5", "[X]\rY=1\r[DATA]\rHIGHSCORE=5\r"},
      {"the entry's own break stays", "[DATA]\r\nHIGHSCORE=1\rA=2\r\n", L"5",
       "[DATA]\r\nHIGHSCORE=5\rA=2\r\n"},
      {"a NUL after the key", "[DATA]\nHIGHSCORE\0x=1\n"s, L"5", "[DATA]\nHIGHSCORE=5\n"},
      {"no break anywhere", "[DATA]", L"5", "[DATA]\r\nHIGHSCORE=5\r\n"},
      {"UTF-8 with mark", kUtf8Mark + "[DATA]\nHIGHSCORE=1\n", L"\u30D7",
       kUtf8Mark + "[DATA]\nHIGHSCORE=\xE3\x83\x97\n"},
      {"UTF-16LE", kLe + Utf16(u"[DATA]\r\nHIGHSCORE=1\r\n"), L"22",
       kLe + Utf16(u"[DATA]\r\nHIGHSCORE=22\r\n")},
      {"UTF-16BE", kBe + Utf16(u"[A]\r\n", false), L"22",
       kBe + Utf16(u"[A]\r\n[DATA]\r\nHIGHSCORE=22\r\n", false)},
      {"UTF-16LE keeps an odd last byte", kLe + Utf16(u"[DATA]\r\nHIGHSCORE=1") + "\x0A", L"2",
       kLe + Utf16(u"[DATA]\r\nHIGHSCORE=2") + "\x0A"},
      {"UTF-16LE beyond 16 bits", kLe, kClef,
       kLe + Utf16(u"[DATA]\r\nHIGHSCORE=\U0001D11E\r\n")},
      {"narrow beyond 16 bits", "", kClef, "[DATA]\r\nHIGHSCORE=\xF0\x9D\x84\x9E\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> after = WithValue(c.before, L"DATA", L"HIGHSCORE", c.value);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(testing::PrintToString(*after), testing::PrintToString(c.after));
    EXPECT_EQ(FindValue(*after, L"DATA", L"HIGHSCORE"), c.value) << "reads back";
  }
}

TEST(ProfileText, TheSameValueLeavesTheTextAlone) {
  EXPECT_EQ(WithValue("[data]\n highscore = 7 \n", L"DATA", L"HIGHSCORE", L"7"), std::nullopt);
  EXPECT_NE(WithValue("[data]\n highscore = 7 \n", L"DATA", L"HIGHSCORE", L"8"), std::nullopt);
}

TEST(ProfileText, OnlyPlainNamesAndOneLineValuesMayBeStored) {
  const struct {
    std::wstring section, key, value;
    bool storable;
  } cases[] = {
      {L"DATA", L"HIGHSCORE", L"1", true},   {L"DATA", L"HIGHSCORE", L"", true},
      {L"", L"HIGHSCORE", L"1", false},      {L"DATA", L" \t", L"1", false},
      {L"DATA", L"HIGH\nSCORE", L"1", false}, {L"DA\rTA", L"HIGHSCORE", L"1", false},
      {L"DATA", L"HIGHSCORE", L"1\r\n[X]", false},
      // The C interface ends every text at its NUL: what follows it is never seen.
      {L"DATA", L"HIGHSCORE", L"1\0\n"s, true}, {L"\0DATA"s, L"HIGHSCORE", L"1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.section + L"/" + c.key + L"=" + c.value));
    EXPECT_EQ(CanStore(c.section, c.key, c.value), c.storable);
  }
}
