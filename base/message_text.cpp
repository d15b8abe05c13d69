/*
 * Makes outside text and byte counts fit for one-line messages.
 */
#include "base/message_text.h"

#include <algorithm>

namespace tilegrab {

std::string message_excerpt(std::string_view text) {
  std::size_t length = std::min(text.size(), kExcerptLength);
  // Steps back while the first byte left out continues a character: with a two-byte character at
  // offsets 39 and 40, the cut moves from 40 to 39.
  while (length > 0 && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    --length;
  std::string out(text.substr(0, length));
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (text.size() > kExcerptLength) out += "...";
  return out;
}

std::string byte_count_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0)
    return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace tilegrab
