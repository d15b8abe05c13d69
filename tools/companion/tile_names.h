// Tile names as the index gives them, before they name files in the
// maps directory or go into the calibration files' text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tilegrab {

// The length of the well-formed UTF-8 sequence at name[i], or 0 where
// the bytes there are no UTF-8 (an overlong form, a surrogate, a cut
// sequence).
size_t utf8_length(std::string_view name, size_t i);

// Why `name` cannot be a tile's name in files that others read back, or
// empty when it can: a control character (a tab, a CR) or bytes that are
// no UTF-8 would reach the calibration files changed or break their
// lines, so that two names could point at one file that is not there.
// The name is quoted escaped: "tile name 'x\x01y.png' holds a control
// character".
std::string unfit_name_reason(std::string_view name);

// `name` as it can stand in a message of one line: each control
// character and each byte that is no UTF-8 as \xHH, a backslash as \\.
std::string escaped_name(std::string_view name);

}  // namespace tilegrab
