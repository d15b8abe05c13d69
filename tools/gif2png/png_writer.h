// Encoding an indexed image as a palette PNG.

#ifndef TILEGRAB_TOOLS_GIF2PNG_PNG_WRITER_H_
#define TILEGRAB_TOOLS_GIF2PNG_PNG_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tools/gif2png/indexed_image.h"

namespace gif2png {

enum class Effort {
  kNormal,  // zlib's default level, no row filters: quick
  kBest,    // best zlib level, with and without row filters: smallest
};

// Encodes `image` as a non-interlaced palette PNG with the fewest bits per
// pixel that hold its palette, its palette as PLTE and its transparent
// index, if any, as tRNS.  On failure, returns false and sets `error`.
bool encode_png(const IndexedImage& image, Effort effort,
                std::vector<uint8_t>* png, std::string* error);

// The bit depth encode_png uses for a palette of `colours` entries.
int png_bit_depth(size_t colours);

}  // namespace gif2png

#endif  // TILEGRAB_TOOLS_GIF2PNG_PNG_WRITER_H_
