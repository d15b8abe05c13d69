// The tile images' pixels as RGB (through libpng) for the Garmin custom
// map; their size is read from the header alone (companion/png_size.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tilegrab {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row from the top
};

// Decodes the whole PNG from the start of `file`; pixels that are not
// opaque lie on white.  False, with `reason` set, when it cannot.
bool read_png_rgb(std::FILE* file, RgbImage& image, std::string& reason);

}  // namespace tilegrab
