// Test fixtures for the overview: PNG files of every kind libpng writes,
// pictures read back through libpng's own simple reader, and a scratch
// directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/companion/scratch_dir.h"
#include "tools/overview/frame.h"
#include "tools/overview/raster.h"

namespace tilegrab::testing {

struct Rgba {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;
  bool operator==(const Rgba&) const = default;
};

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // row by row from the top
  Rgba at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

Picture solid(int width, int height, Rgba colour);

// The frame for `extent` in a square of `size` pixels; a test failure
// when there is none.
Frame make_frame(const GeoRect& extent, int size);

// How a fixture PNG stores its pixels.
enum class PngLayout {
  kPalette,            // as gif2png writes: PLTE, and tRNS for alpha
  kPaletteInterlaced,  // the same in Adam7 passes
  kRgba,               // 8-bit RGBA
  kGrey16,             // 16-bit grey, from the red channel
};

// Writes `picture` as a PNG; a palette layout needs at most 256 colours.
void write_png_file(const std::string& path, const Picture& picture,
                    PngLayout layout);

// The bytes of a PNG made by hand, so that its header can say anything:
// the signature, IHDR with these fields, one IDAT of `idat` and IEND.
std::string handmade_png(uint32_t width, uint32_t height, int bit_depth,
                         int colour_type, int interlace,
                         const std::string& idat);

// A PNG file read through libpng's simplified API, as 8-bit RGB.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
bool read_rgb_file(const std::string& path, RgbPicture& picture,
                   std::string& error);

// How many pixels of the square of side 2 * radius + 1 around (x, y)
// have `colour`.
int count_around(const RgbPicture& picture, int x, int y, int radius,
                 Rgb colour);

// A fresh directory, removed with everything in it at the end.

}  // namespace tilegrab::testing
