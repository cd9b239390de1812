#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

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

std::string Narrow(std::wstring_view text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t c : text) narrow.push_back(static_cast<char>(c));
  return narrow;
}

}  // namespace

double Val(std::wstring_view text) {
  const NumericPart part = FindNumericPart(text);
  if (part.begin == part.end) return 0.0;
  const std::string number = Narrow(text.substr(part.begin, part.end - part.begin));
  return std::strtod(number.c_str(), nullptr);
}

std::int64_t ValInteger(std::wstring_view text) {
  const NumericPart part = FindNumericPart(text);
  if (part.begin == part.end) return 0;
  const std::string number = Narrow(text.substr(part.begin, part.end - part.begin));
  std::int64_t whole = 0;
  const char* first = number.data() + (number[0] == '+' ? 1 : 0);
  const char* last = number.data() + number.size();
  const auto [rest, error] = std::from_chars(first, last, whole);
  if (error == std::errc() && rest == last) return whole;  // plain digits: exact
  // A fraction, an exponent or too many digits: go through a double.
  const double value = RoundHalfEven(std::strtod(number.c_str(), nullptr));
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

std::wstring ToText(std::int64_t value) {
  return std::to_wstring(value);
}

std::wstring NumberText(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return L"0";
  return std::wstring(buffer, end);
}

std::wstring_view TextBefore(std::wstring_view text, wchar_t separator) {
  const std::size_t at = text.find(separator);
  return at == std::wstring_view::npos ? text : text.substr(0, at);
}

std::wstring_view TextAfter(std::wstring_view text, wchar_t separator) {
  const std::size_t at = text.find(separator);
  return at == std::wstring_view::npos ? std::wstring_view() : text.substr(at + 1);
}

std::string ToUtf8(std::wstring_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = static_cast<std::uint16_t>(text[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(text[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace platform
