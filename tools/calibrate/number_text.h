// Numbers as the calibration files spell them: a full stop before the
// decimals whatever the locale, the same digits on every platform.
#pragma once

#include <cstdint>
#include <string>

namespace tilegrab {

// `value` with `decimals` digits after the point, rounded to nearest;
// a value that rounds to zero has no minus sign.
std::string fixed(double value, int decimals);

// `text` with blanks before it up to `width` characters.
std::string right_aligned(const std::string& text, size_t width);

// An angle as whole degrees and decimal minutes with `decimals` digits:
// 47.5 -> degrees 47, minutes "30.000000".  The sign is dropped; the
// minutes never round up to 60.
struct DegreesMinutes {
  int64_t degrees = 0;
  std::string minutes;
  bool negative = false;  // after rounding: -0.0000001 is not negative
};
DegreesMinutes degrees_minutes(double value, int decimals);

}  // namespace tilegrab
