// printf-style formatting into a string of whatever length the result
// needs: tile names, paths and addresses are never cut.
#pragma once

#include <string>

namespace tilegrab {

std::string text_format(const char* format, ...)
    __attribute__((format(printf, 1, 2)));

}  // namespace tilegrab
