// Encoding an indexed image as a palette PNG.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gif2png/indexed_image.h"

namespace tilegrab {

enum class Effort {
  // The image's own palette and indices, the fewest bits per pixel that
  // hold its palette, no row filters, quick matching: fast.
  kNormal,
  // Only the colours in use, the transparent one first; the fewest bits
  // per pixel for those; row filters when a sample shows that they pay;
  // matching chosen by cost: small.  Every pixel keeps its colour and
  // transparency.
  kBest,
};

// Encodes `image` as a non-interlaced palette PNG with its palette as
// PLTE and its transparent index, if any, as tRNS.  On failure, returns
// false and sets `error`.
bool encode_png(const IndexedImage& image, Effort effort,
                std::vector<uint8_t>& png, std::string& error);

// The bit depth of a palette PNG of `colours` entries.
int png_bit_depth(size_t colours);

// The colours an image's pixels use, each once, the transparent one
// first, and where each of the image's indices goes among them.
struct ColourReduction {
  std::vector<Rgb> palette;
  int transparent = -1;
  std::array<uint8_t, 256> map;
};
ColourReduction used_colours(const IndexedImage& image);

// The image with only the colours its pixels use, each once, the
// transparent one first: what Effort::kBest encodes.
IndexedImage with_used_colours(const IndexedImage& image);

}  // namespace tilegrab
