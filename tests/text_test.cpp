// Reading texts as numbers, rounding half to even and the twip/pixel conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/Text.h"
#include "rgn/mod_RGN_Proc.h"
#include "tests/TestSupport.h"

using namespace platform;

namespace {

// Reads every case of the table under whatever locale the C library has now.
void ExpectValReadsTheLeadingNumericPart() {
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    const wchar_t* text;
    double value;
  } cases[] = {
      {L"250", 250},    {L"12.5", 12.5},  {L"13.5", 13.5}, {L"7abc", 7},     {L"abc", 0},
      {L"", 0},         {L"  42  ", 42},  {L"+8", 8},      {L"-5", -5},      {L"1e3", 1000},
      {L"2.5e2", 250},  {L"-1.35E+1", -13.5}, {L"2e", 2},  {L".5", 0.5},     {L"5.", 5},
      {L"0x10", 0},     {L"1 2", 1},
      {L"１２３", 0},  // full-width digits are no number
      {L"-", 0},        {L"1,5", 1},      {L"0.1", 0.1},
      // Beyond a double's range: infinite, or zero when too small.
      {L"1e400", infinity}, {L"-1e400", -infinity}, {L"1e-400", 0}, {L"0.000e999", 0},
      {L"0.00001e-320", 0}, {L"0.01e310", 1e308},
      // Plain digits up to the longest run read without a decimal conversion, and
      // past it.
      {L"999999999999999", 999999999999999.0}, {L"-000000000000001", -1},
      {L"12345678901234567", 12345678901234568.0},
  };
  for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.value) << ToUtf8(c.text);
  EXPECT_TRUE(std::signbit(Val(L"-0")));  // NumberText writes it back as "-0"
}

}  // namespace

TEST(Val, ReadsTheLeadingNumericPart) { ExpectValReadsTheLeadingNumericPart(); }

// A German desktop's locale reads "13.5" as 13 to the C library; Val does not care.
TEST(Val, ReadsTheDecimalPointUnderACommaLocale) {
  testing_support::CommaDecimalLocale locale;
  ASSERT_TRUE(locale.Active()) << testing_support::kCommaDecimalLocale
                               << " is not installed (scripts/common.sh makes it)";
  ExpectValReadsTheLeadingNumericPart();
  EXPECT_EQ(CLng(Val(L"13.5")), 14);
}

TEST(Val, ReadsHandlesExactlyAsSigned64BitNumbers) {
  // A 64-bit Windows may hand out handles with bit 31 set, sign-extended.
  const std::int64_t signExtended = static_cast<std::int32_t>(0x8000ABCDu);
  EXPECT_EQ(ValInteger(ToText(signExtended) + L",1"), signExtended);
  const std::int64_t large = 0x7FFFFFFFFFFFFF01;  // beyond a double's 53 bits
  EXPECT_EQ(ValInteger(ToText(large)), large);
  EXPECT_EQ(ValInteger(L"0,1"), 0);
  EXPECT_EQ(ValInteger(L"x"), 0);
  EXPECT_EQ(ValInteger(L"2.5"), 2);
  EXPECT_EQ(ValInteger(L"99999999999999999999"), std::numeric_limits<std::int64_t>::max());
  const struct {
    const wchar_t* text;
    std::int64_t value;
  } plain[] = {
      {L"+12,1", 12}, {L" -0,2", 0}, {L"007", 7},
      {L"999999999999999999", 999999999999999999}, {L"-999999999999999999", -999999999999999999},
      {L"1000000000000000000", 1000000000000000000}, {L"-1000000000000000001", -1000000000000000001},
  };
  for (const auto& c : plain) EXPECT_EQ(ValInteger(c.text), c.value) << ToUtf8(c.text);
  for (const std::int64_t limit : {std::numeric_limits<std::int64_t>::min(),
                                   std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(ValInteger(ToText(limit) + L",1"), limit);
  }
}

TEST(Rounding, IsHalfToEvenAndSaturatesAt32Bits) {
  const struct {
    double value;
    std::int32_t rounded;
  } cases[] = {
      {0.5, 0},   {1.5, 2},   {2.5, 2},     {-0.5, 0},   {-1.5, -2},          {12.5, 12},
      {13.5, 14}, {2.4999, 2}, {2.5001, 3}, {1e10, 2147483647}, {-1e10, -2147483647 - 1},
      {2147483647.4, 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(CLng(c.value), c.rounded) << c.value;
  EXPECT_EQ(CLng(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(IntDiv, RoundsBothOperandsThenTruncates) {
  EXPECT_EQ(IntDiv(22.5, 15), 1);   // 22 \ 15
  EXPECT_EQ(IntDiv(-1, 15), 0);
  EXPECT_EQ(IntDiv(-16, 15), -1);   // toward zero
  EXPECT_EQ(IntDiv(239, 15), 15);
  EXPECT_EQ(IntDiv(7, 2.5), 3);     // 7 \ 2
  EXPECT_EQ(IntDiv(7, 0.4), 0);     // a divisor rounding to 0
}

TEST(NumberText, IsTheShortestDecimalFormInAnyLocale) {
  testing_support::CommaDecimalLocale locale;
  ASSERT_TRUE(locale.Active()) << testing_support::kCommaDecimalLocale << " is not installed";
  const struct {
    double value;
    const wchar_t* text;
  } numbers[] = {
      {1, L"1"}, {2.5, L"2.5"}, {-3, L"-3"}, {0, L"0"}, {-0.0, L"-0"}, {0.1, L"0.1"},
      {1e21, L"1e+21"}, {9007199254740992.0, L"9007199254740992"}, {-1.5e-7, L"-1.5e-07"},
  };
  for (const auto& c : numbers) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
  const struct {
    std::int64_t value;
    const wchar_t* text;
  } integers[] = {
      {0, L"0"}, {7, L"7"}, {-42, L"-42"}, {1230, L"1230"},
      {std::numeric_limits<std::int64_t>::max(), L"9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), L"-9223372036854775808"},
  };
  for (const auto& c : integers) EXPECT_EQ(ToText(c.value), c.text) << c.value;
  // The appending forms write after what the text holds already.
  std::wstring text = L"h=";
  AppendText(text, -42);
  text.push_back(L',');
  AppendNumberText(text, 2.5);
  EXPECT_EQ(text, L"h=-42,2.5");
}

// The conversions use the screen's factor, 15 twips per pixel at 96 dots per inch.
TEST(Conversions, PixelsAndTwipsAt15TwipsPerPixel) {
  using namespace mod_RGN_Proc;
  EXPECT_EQ(PixelToTwipX(16), 240);
  EXPECT_EQ(PixelToTwipY(56), 840);
  EXPECT_EQ(PixelToTwipX(0.3), 4);  // 4.5 → 4
  EXPECT_EQ(PixelToTwipX(0.5 + 1.0 / 30), 8);  // 8.0
  EXPECT_EQ(TwipToPixelX(-1), 0);
  EXPECT_EQ(TwipToPixelX(22.5), 1);
  EXPECT_EQ(TwipToPixelX(239), 15);
  EXPECT_EQ(TwipToPixelY(240), 16);
}

// Every length of UTF-8 sequence, at its edges, and what is no character at all.
TEST(Utf8, EncodesEveryCharacterAndReplacesWhatIsNone) {
  const struct {
    char32_t c;
    const char* bytes;
  } characters[] = {
      {0x41, "A"},           {0x7F, "\x7F"},         {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},   {0x800, "\xE0\xA0\x80"}, {0x8CA0, "\xE8\xB2\xA0"},  // 負
      {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"}, {0xDFFF, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : characters) {
    std::string out = "x";
    AppendUtf8(out, c.c);
    EXPECT_EQ(out, std::string("x") + c.bytes) << std::hex << static_cast<std::uint32_t>(c.c);
  }
}

// A character beyond the basic plane is one wchar_t on Linux and a surrogate pair on
// Windows; either way the text holds it whole, and a surrogate without its partner
// (a byte that a Linux file name carries, among others) is U+FFFD.
TEST(Utf8, WideTextKeepsCharactersBeyondTheBasicPlane) {
  const std::wstring lone(1, static_cast<wchar_t>(0xDC80));
  const std::wstring high(1, static_cast<wchar_t>(0xD83D));
  const struct {
    std::wstring text;
    const char* bytes;
  } texts[] = {
      {L"", ""},
      {L"Level2", "Level2"},
      {L"負け！", "\xE8\xB2\xA0\xE3\x81\x91\xEF\xBC\x81"},
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
      {L"a\U0001F600b\U00010348", "a\xF0\x9F\x98\x80" "b\xF0\x90\x8D\x88"},
      {L"a" + lone + L"b", "a\xEF\xBF\xBD" "b"},
      {high, "\xEF\xBF\xBD"},
      {high + L"x", "\xEF\xBF\xBDx"},
  };
  for (const auto& t : texts) {
    EXPECT_EQ(ToUtf8(t.text), t.bytes) << "text of " << t.text.size() << " units";
  }
  const std::wstring smiley = L"\U0001F600!";
  std::size_t at = 0;
  EXPECT_EQ(NextCharacter(smiley, at), U'\U0001F600');
  EXPECT_EQ(NextCharacter(smiley, at), U'!');
  EXPECT_EQ(at, smiley.size());
}
