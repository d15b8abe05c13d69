// Pieces of outside text (a file's values and names) fit for a message of
// one line, and sizes as such messages state them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tilegrab {

// At most this many bytes of a piece go into a message.
inline constexpr std::size_t kExcerptLength = 40;

// `text` with its control characters as '?', cut after kExcerptLength
// bytes (back to the start of a UTF-8 character) and then ending in
// "...".
std::string message_excerpt(std::string_view text);

// "64 MiB" for a whole number of MiB, else "1000 bytes".
std::string byte_count_text(std::size_t bytes);

}  // namespace tilegrab
