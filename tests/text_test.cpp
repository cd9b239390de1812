// Reading texts as numbers, rounding half to even and the twip/pixel conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/Text.h"
#include "rgn/mod_RGN_Proc.h"

using namespace platform;

TEST(Val, ReadsTheLeadingNumericPart) {
  const struct {
    const wchar_t* text;
    double value;
  } cases[] = {
      {L"250", 250},    {L"12.5", 12.5},  {L"13.5", 13.5}, {L"7abc", 7},     {L"abc", 0},
      {L"", 0},         {L"  42  ", 42},  {L"+8", 8},      {L"-5", -5},      {L"1e3", 1000},
      {L"2e", 2},       {L".5", 0.5},     {L"5.", 5},      {L"0x10", 0},     {L"1 2", 1},
      {L"１２３", 0},  // full-width digits are no number
      {L"-", 0},        {L"1,5", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Val(c.text), c.value) << ToUtf8(c.text);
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

TEST(NumberText, IsTheShortestDecimalForm) {
  EXPECT_EQ(NumberText(1), L"1");
  EXPECT_EQ(NumberText(1.0), L"1");
  EXPECT_EQ(NumberText(2.5), L"2.5");
  EXPECT_EQ(NumberText(-3), L"-3");
  EXPECT_EQ(ToText(std::int64_t{-42}), L"-42");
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
