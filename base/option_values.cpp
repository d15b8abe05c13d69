#include "base/option_values.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace tilegrab {

namespace {

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  return at;
}

// The value of c as a digit of `base`, or -1.
int digit_value(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  return v < base ? v : -1;
}

}  // namespace

std::size_t scan_number(std::string_view text, double& out) {
  // strtod reads exactly the longest prefix we want; it needs a terminated
  // string, and the program never leaves the C locale.
  std::string copy(text);
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  std::size_t used = static_cast<std::size_t>(end - copy.c_str());
  if (used == 0) return 0;
  out = value;
  return used;
}

std::size_t scan_integer(std::string_view text, int& out) {
  // Written out rather than left to strtol: newer C libraries also take a
  // "0b" prefix, and long is 32 bits wide on some of our platforms.
  std::size_t at = skip_blanks(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  if (at < text.size() && text[at] == '0') {
    base = 8;
    // "0x" counts only with a hex digit behind it; otherwise the 0 alone
    // is read, as strtol does.
    bool hex_prefix = at + 2 < text.size() &&
                      (text[at + 1] == 'x' || text[at + 1] == 'X') &&
                      digit_value(text[at + 2], 16) >= 0;
    if (hex_prefix) {
      base = 16;
      at += 2;
    }
  }
  // Magnitudes are kept just above what an int can hold, so that the
  // saturation below needs no wider type than 64 bits.
  const std::int64_t cap = static_cast<std::int64_t>(INT_MAX) + 2;
  std::int64_t magnitude = 0;
  std::size_t digits_from = at;
  for (int d; at < text.size() && (d = digit_value(text[at], base)) >= 0; ++at)
    if (magnitude < cap) magnitude = magnitude * base + d;
  if (at == digits_from) return 0;
  std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  out = static_cast<int>(value);
  return at;
}

std::size_t scan_word(std::string_view text, std::string& out) {
  std::size_t from = skip_blanks(text, 0);
  std::size_t to = from;
  while (to < text.size() && !is_blank(text[to])) ++to;
  if (to == from) return 0;
  out.assign(text.substr(from, to - from));
  return to;
}

}  // namespace tilegrab
