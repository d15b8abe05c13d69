/*
 * Turns a PNG stream into 8-bit RGB rows through libpng's simplified API in two steps: the header
 * is read and its size checked, then the buffer is allocated and filled.
 */
#include "tools/calibrate/png_image.h"

#include <png.h>

#include <cstring>
#include <new>
#include <optional>

namespace tilegrab {
namespace {

// What the maps hold at most: 1998 x 1998 pixels.
constexpr uint32_t kMaxSide = 1u << 14;

}  // namespace

bool read_png_rgb(std::FILE* file, RgbImage& image, std::string& reason) {
  std::rewind(file);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&png, file)) {
    reason = png.message;
    return false;
  }
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide ||
      png.height > kMaxSide) {
    // From a successful begin until the finish call, an early return has to free libpng's read
    // state; a failed begin and the finish call free it themselves.
    png_image_free(&png);
    reason = "has no usable size";
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  try {
    // At 16384 pixels a side this is 805306368 bytes, which still fits 32 bits.
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
  } catch (const std::bad_alloc&) {
    png_image_free(&png);
    reason = "is too large to decode here";
    return false;
  }
  png_color white = {255, 255, 255};
  if (!png_image_finish_read(&png, &white, image.rgb.data(), 0, nullptr)) {
    reason = png.message;
    return false;
  }
  image.width = int(png.width);
  image.height = int(png.height);
  return true;
}

}  // namespace tilegrab
