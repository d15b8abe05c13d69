// The tile images: the size a PNG's header gives, and its pixels as RGB
// (through libpng) for the Garmin custom map.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tilegrab {

// Reads the width and height from the PNG's header (its signature and
// IHDR, geo/png_header.h); false, with `reason` set, for a file that is
// no PNG.
bool read_png_size(std::FILE* file, int& width, int& height,
                   std::string& reason);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, row by row from the top
};

// Decodes the whole PNG from the start of `file`; pixels that are not
// opaque lie on white.  False, with `reason` set, when it cannot.
bool read_png_rgb(std::FILE* file, RgbImage& image, std::string& reason);

}  // namespace tilegrab
