#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The length of the leading numeric part of text, after its leading blanks.
struct NumericPart {
  std::size_t begin = 0;
  std::size_t end = 0;
};

NumericPart FindNumericPart(std::wstring_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  NumericPart part{i, i};
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) { ++i; ++digits; }
  if (i < text.size() && text[i] == L'.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) { ++i; ++digits; }
  }
  if (digits == 0) return part;
  part.end = i;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      part.end = j;
    }
  }
  return part;
}

// The numeric part as ASCII for std::from_chars, which takes no plus sign. Every
// character of the part is ASCII already.
std::string Narrow(std::wstring_view part) {
  if (!part.empty() && part[0] == L'+') part.remove_prefix(1);
  std::string narrow;
  narrow.reserve(part.size());
  for (wchar_t c : part) narrow.push_back(static_cast<char>(c));
  return narrow;
}

// A number beyond a double's range is infinite when its first significant digit
// stands at a positive power of ten once the exponent is applied, else it is zero.
double OutOfRange(std::string_view number) {
  const bool negative = number[0] == '-';
  std::int64_t power = 0;  // 1 + the power of ten of the first significant digit
  bool significant = false;
  bool fraction = false;
  std::size_t i = negative ? 1 : 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    if (number[i] == '.') {
      fraction = true;
    } else if (!significant && number[i] == '0') {
      if (fraction) --power;
    } else {
      significant = true;
      if (!fraction) ++power;
    }
  }
  std::int64_t exponent = 0;
  if (i < number.size()) {
    const bool negativeExponent = number[++i] == '-';
    if (number[i] == '-' || number[i] == '+') ++i;
    for (; i < number.size() && exponent < 1000000; ++i) exponent = exponent * 10 + (number[i] - '0');
    if (negativeExponent) exponent = -exponent;
  }
  const double magnitude =
      significant && power + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

// The decimal point is the mark whatever the locale says: std::from_chars never
// consults it, where strtod would read "13.5" as 13 under a German locale.
double ReadDecimal(const std::string& number) {
  double value = 0;
  const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error == std::errc::result_out_of_range) return OutOfRange(number);
  return value;
}

// A numeric part that is only an optional sign and at most maxDigits digits, read
// exactly; read is false for anything else (a point, an exponent, more digits).
struct PlainDigits {
  bool read = false;
  bool negative = false;
  std::uint64_t magnitude = 0;
};

PlainDigits ReadPlainDigits(std::wstring_view number, std::size_t maxDigits) {
  PlainDigits plain;
  std::size_t i = 0;
  if (i < number.size() && (number[i] == L'+' || number[i] == L'-')) {
    plain.negative = number[i] == L'-';
    ++i;
  }
  if (number.size() - i > maxDigits) return plain;
  for (; i < number.size(); ++i) {
    if (!IsDigit(number[i])) return plain;
    plain.magnitude = plain.magnitude * 10 + static_cast<std::uint64_t>(number[i] - L'0');
  }
  plain.read = true;
  return plain;
}

}  // namespace

double Val(std::wstring_view text) {
  const NumericPart part = FindNumericPart(text);
  if (part.begin == part.end) return 0.0;
  const std::wstring_view number = text.substr(part.begin, part.end - part.begin);
  // Up to 15 digits are exact in a double; "-0" keeps its sign.
  if (const PlainDigits plain = ReadPlainDigits(number, 15); plain.read) {
    const double magnitude = static_cast<double>(plain.magnitude);
    return plain.negative ? -magnitude : magnitude;
  }
  return ReadDecimal(Narrow(number));
}

std::int64_t ValInteger(std::wstring_view text) {
  const NumericPart part = FindNumericPart(text);
  if (part.begin == part.end) return 0;
  const std::wstring_view digits = text.substr(part.begin, part.end - part.begin);
  // A handle kept as text is read here at every shape drawn: its digits are read
  // straight from the text, without a narrow copy.
  if (const PlainDigits plain = ReadPlainDigits(digits, 18); plain.read) {
    return plain.negative ? -static_cast<std::int64_t>(plain.magnitude)
                          : static_cast<std::int64_t>(plain.magnitude);
  }
  const std::string number = Narrow(digits);
  std::int64_t whole = 0;
  const char* last = number.data() + number.size();
  const auto [rest, error] = std::from_chars(number.data(), last, whole);
  if (error == std::errc() && rest == last) return whole;  // 19 plain digits: exact
  // A fraction, an exponent or too many digits: go through a double.
  const double value = RoundHalfEven(ReadDecimal(number));
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double floor = std::floor(value);
  const double fraction = value - floor;
  if (fraction > 0.5) return floor + 1.0;
  if (fraction < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::int32_t CLng(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = RoundHalfEven(value);
  if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

std::int32_t IntDiv(double a, double b) {
  const std::int64_t dividend = CLng(a);
  const std::int64_t divisor = CLng(b);
  if (divisor == 0) return 0;
  return static_cast<std::int32_t>(dividend / divisor);
}

// Digits written here rather than by to_wstring, whose vswprintf consults the
// locale at every call; the canvas writes a handle into its Tag for every shape.
void AppendText(std::wstring& text, std::int64_t value) {
  wchar_t digits[20];
  wchar_t* first = digits + 20;
  // The magnitude as unsigned, so that the most negative value has one too.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                      : static_cast<std::uint64_t>(value);
  do {
    *--first = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text.push_back(L'-');
  text.append(first, digits + 20);
}

std::wstring ToText(std::int64_t value) {
  std::wstring text;
  AppendText(text, value);
  return text;
}

void AppendNumberText(std::wstring& text, double value) {
  // Whole numbers, the canvas's modes among them, are their digits.
  constexpr double kExactWhole = 9007199254740992.0;  // 2^53
  const bool negativeZero = value == 0 && std::signbit(value);
  if (value == std::trunc(value) && std::fabs(value) <= kExactWhole && !negativeZero) {
    AppendText(text, static_cast<std::int64_t>(value));
    return;
  }
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) {
    text.push_back(L'0');
    return;
  }
  text.append(buffer, end);
}

std::wstring NumberText(double value) {
  std::wstring text;
  AppendNumberText(text, value);
  return text;
}

std::wstring_view TextBefore(std::wstring_view text, wchar_t separator) {
  const std::size_t at = text.find(separator);
  return at == std::wstring_view::npos ? text : text.substr(0, at);
}

std::wstring_view TextAfter(std::wstring_view text, wchar_t separator) {
  const std::size_t at = text.find(separator);
  return at == std::wstring_view::npos ? std::wstring_view() : text.substr(at + 1);
}

char32_t NextCharacter(std::wstring_view text, std::size_t& i) {
  const auto c = static_cast<char32_t>(text[i++]);
  if constexpr (sizeof(wchar_t) == 2) {
    if (c >= 0xD800 && c <= 0xDBFF && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      return 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(text[i++]) - 0xDC00);
    }
  }
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextCharacter(text, i));
  return out;
}

}  // namespace platform
