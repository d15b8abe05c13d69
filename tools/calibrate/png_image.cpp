#include "tools/calibrate/png_image.h"

#include <png.h>

#include <cstring>
#include <new>
#include <optional>

#include "geo/png_header.h"

namespace tilegrab {
namespace {

// What the maps hold at most: 1998 x 1998 pixels.
constexpr uint32_t kMaxSide = 1u << 14;
// IHDR's length in every PNG.
constexpr uint32_t kIhdrLength = 13;

}  // namespace

bool read_png_size(std::FILE* file, int& width, int& height,
                   std::string& reason) {
  char bytes[kPngHeaderBytes];
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);
  const std::optional<PngHeader> header = png_header({bytes, got});
  if (!header || header->ihdr_length != kIhdrLength) {
    reason = std::ferror(file) ? "cannot be read" : "is not a PNG image";
    return false;
  }
  const double w = header->size.width;
  const double h = header->size.height;
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
    reason = "has a PNG header with no usable size";
    return false;
  }
  width = int(w);
  height = int(h);
  return true;
}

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
    png_image_free(&png);
    reason = "has no usable size";
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  try {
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
