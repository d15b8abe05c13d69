// printf-style formatting into a string of whatever length the result
// needs: tile names, paths and addresses are never cut.
#pragma once

#include <string>

namespace tilegrab {

std::string text_format(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

// `value` with `decimals` digits after the point, as "%.*f" writes it, but
// never as a negative zero ("-0.0000"): a coordinate that rounds to zero
// names the same place as zero, and is written as 0 in tile names,
// requests and index lines alike.
std::string fixed_decimals(double value, int decimals);

}  // namespace tilegrab
