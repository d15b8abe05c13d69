// Test fixtures for gif2png: a test picture, a PNG reader, and a scratch
// directory.  The GIF files come from gif_writer.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/companion/scratch_dir.h"
#include "tools/gif2png/gif_writer.h"
#include "tools/gif2png/indexed_image.h"

namespace tilegrab::testing {

// A picture of `1 << bits` colours whose pixels differ from their
// neighbours in both directions, with distinct palette entries.
IndexedImage pattern(int width, int height, int bits);

// What a PNG file holds, as libpng reads it.
struct PngContents {
  IndexedImage image;  // transparent: the one index whose alpha is 0
  int bit_depth = 0;
  int color_type = -1;
  int interlace = -1;
  std::vector<uint8_t> alpha;  // the tRNS entries, if any
};
bool read_png(const std::vector<uint8_t>& png, PngContents& contents,
              std::string& error);

// Where two images differ, in words, or "" when they are the same.
std::string first_difference(const IndexedImage& actual,
                             const IndexedImage& expected);

// Where two images show other colours or transparency, in words, or ""
// when every pixel looks the same, whatever the palettes' order.
std::string first_colour_difference(const IndexedImage& actual,
                                    const IndexedImage& expected);

std::vector<uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& data);
bool exists(const std::string& path);

// A fresh directory, removed with everything in it at the end.

}  // namespace tilegrab::testing
