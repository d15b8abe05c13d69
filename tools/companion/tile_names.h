// Tile names as the index gives them, before they name files in the
// maps directory or go into the calibration files' text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tilegrab {

// Why `name` cannot be a tile's name in files that others read back, or
// empty when it can: a control character (a tab, a CR) or bytes that are
// no UTF-8 would reach the calibration files changed or break their
// lines, so that two names could point at one file that is not there.
// The name is quoted escaped: "tile name 'x\x01y.png' holds a control
// character".
std::string unfit_name_reason(std::string_view name);

// The length of the well-formed UTF-8 sequence that begins at text[i]
// (1 to 4 bytes), or 0 when none does there: an overlong form, a
// surrogate or a code beyond U+10FFFF is none.
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

// `name` as it can stand in a message of one line: each control
// character and each byte that is no UTF-8 as \xHH, a backslash as \\.
std::string escaped_name(std::string_view name);

}  // namespace tilegrab
