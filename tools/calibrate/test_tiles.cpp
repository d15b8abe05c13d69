/*
 * Builds inputs for the calibration tests: a tile record filled in memory, with no image file made
 * for it, and PNG files written through libpng's simplified API.
 */
#include "tools/calibrate/test_tiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace tilegrab::testing {

CalibratedTile tile(const std::string& name, int scale, int size,
                    const GeoRect& ground) {
  CalibratedTile t;
  t.image = name + ".png";
  t.stem = name;
  t.scale = scale;
  t.width = size;
  t.height = size;
  t.ground = ground;
  return t;
}

void write_png(const std::string& path, int width, int height, uint8_t red,
               uint8_t green, uint8_t blue, uint8_t alpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i)
    pixels.insert(pixels.end(), {red, green, blue, alpha});
  // ASSERT_TRUE returns from this function only, so the caller carries on after a failed write.
  // The row stride of 0 lets libpng take rows as packed, width * 4 bytes each.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0,
                                      nullptr))
      << image.message;
}

}  // namespace tilegrab::testing
