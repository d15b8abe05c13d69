// Writing GIF files for the tests, the fuzzers and the benchmark: with
// giflib's encoder, and byte by byte for files giflib would not write.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gif2png/indexed_image.h"

namespace tilegrab::testing {

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;     // row by row from the top
  std::vector<Rgb> local_palette;  // a power of two entries, or none
  bool interlaced = false;         // rows stored in the four passes
  int transparent = -1;            // written in a graphic control block
};

struct GifLayout {
  int width = 0;
  int height = 0;
  int background = 0;
  std::vector<Rgb> global_palette;  // a power of two entries, or none
  std::vector<GifFrame> frames;
};

// The GIF file giflib's encoder writes for `layout`.
std::vector<uint8_t> encode_gif(const GifLayout& layout);

// A GIF of one screen-sized frame showing `image`, whose palette must
// have a power of two entries.
std::vector<uint8_t> encode_gif(const IndexedImage& image,
                                bool interlaced = false);

// An LZW code as it stands in the image data, and its width in bits.
struct LzwCode {
  unsigned code = 0;
  int width = 0;
};

// A GIF89a written byte by byte, without giflib: every pixel is sent as a
// literal LZW code, so the rows land in the file exactly as given.
struct PackedGif {
  int width = 0;
  int height = 0;
  int bits = 2;  // LZW code size, 2 to 8
  // The global colour table: a power of two entries, at most 1 << bits,
  // or none at all.
  std::vector<Rgb> palette;
  std::vector<std::vector<uint8_t>> rows_in_file_order;
  bool interlaced = false;  // only sets the flag
  int transparent = -1;
  // The literals get a clear code before them whenever they would grow
  // wider.  With `one_clear`, only the first has one: the string table
  // fills up, the codes grow to 12 bits, and the table then stays full.
  bool one_clear = false;
  // When not empty, the image data, in place of the rows' codes: each
  // code as it stands, after the code size byte `bits` (any 0 to 255).
  std::vector<LzwCode> codes;
};
std::vector<uint8_t> pack_gif(const PackedGif& gif);

}  // namespace tilegrab::testing
