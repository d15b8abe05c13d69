// The three ways an option's value is read: a decimal number ("%lf"), an
// integer with base prefixes ("%i") and one word ("%s").  Each skips
// leading white space and reads the longest beginning of the text that
// forms its kind of value; the rest of the text is left.  Each returns how
// many characters it consumed, white space included, or 0 when nothing
// could be read, in which case `out` is left as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tilegrab {

// Decimal or hexadecimal floating point, "inf", "infinity" and "nan" in
// any letter case, optionally signed.  Values beyond the range of double
// read as infinity, too small ones as zero (or the nearest subnormal).
std::size_t scan_number(std::string_view text, double& out);

// Optionally signed; "0x" or "0X" starts hexadecimal digits, a leading "0"
// octal ones, anything else decimal.  Values beyond int saturate at
// INT_MIN or INT_MAX.
std::size_t scan_integer(std::string_view text, int& out);

// The characters up to the next white space.
std::size_t scan_word(std::string_view text, std::string& out);

// White space as the C locale knows it.
constexpr bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

}  // namespace tilegrab
