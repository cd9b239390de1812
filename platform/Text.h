#pragma once
// Numbers read from and written into texts, and the rounding rules of the forms
// toolkit: every conversion from a floating-point value to an integer rounds half to
// even, and integer division rounds both operands first. None of them consults the
// locale: the decimal mark is always a point, on a German desktop too.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The leading numeric part of a text as a number: blanks, an optional sign, digits
// with an optional decimal point, an optional exponent. 0 when there is none.
double Val(std::wstring_view text);

// The leading numeric part of a text as an exact signed 64-bit integer (a handle
// kept as text), rounded half to even and saturated at the 64-bit range. 0 when the
// text starts with no number.
std::int64_t ValInteger(std::wstring_view text);

// Rounds half to even, keeping the value a double.
double RoundHalfEven(double value);

// Rounds half to even to a 32-bit signed integer, saturating at the range; NaN is 0.
std::int32_t CLng(double value);

// a \ b: both operands rounded half to even, then divided with the quotient
// truncated toward zero. A divisor that rounds to 0 gives 0.
std::int32_t IntDiv(double a, double b);

// Decimal digits with a minus sign when negative and no leading zeros. AppendText
// writes them at the end of text, which keeps its buffer.
std::wstring ToText(std::int64_t value);
void AppendText(std::wstring& text, std::int64_t value);

// The shortest decimal text that reads back as the same double ("1", "2.5").
// AppendNumberText writes it at the end of text.
std::wstring NumberText(double value);
void AppendNumberText(std::wstring& text, double value);

// The text after the first occurrence of a separator, or empty text when there is
// none; and the text before it, or the whole text.
std::wstring_view TextBefore(std::wstring_view text, wchar_t separator);
std::wstring_view TextAfter(std::wstring_view text, wchar_t separator);

// The character of a wide text at text[i], with i moved past it. Where wchar_t has
// 16 bits (Windows) the text is UTF-16 and a surrogate pair is one character; where
// it has 32 (Linux) each wchar_t is one. A lone surrogate is returned as it is.
char32_t NextCharacter(std::wstring_view text, std::size_t& i);

// The program's one UTF-8 encoder: the bytes of a character appended to out. A
// surrogate or a number beyond Unicode becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// A wide text as UTF-8, character by character as above: a lone surrogate becomes
// U+FFFD, and so does each byte that a Linux file name carries in a wide string
// (platform/gtk/FileName.h).
std::string ToUtf8(std::wstring_view text);

}  // namespace platform
