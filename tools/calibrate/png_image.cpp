#include "tools/calibrate/png_image.h"

#include <png.h>

#include <cstring>
#include <new>

namespace tilegrab {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P',  'N',  'G',
                                         '\r', '\n', 0x1A, '\n'};
// Signature, IHDR's length and type, width and height.
constexpr size_t kHeaderBytes = 24;
// What the maps hold at most: 1998 x 1998 pixels.
constexpr uint32_t kMaxSide = 1u << 14;

uint32_t big_endian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
         uint32_t(p[3]);
}

}  // namespace

bool read_png_size(std::FILE* file, int* width, int* height,
                   std::string* reason) {
  unsigned char header[kHeaderBytes];
  if (std::fread(header, 1, sizeof header, file) != sizeof header ||
      std::memcmp(header, kSignature, sizeof kSignature) != 0 ||
      big_endian(header + 8) != 13 ||
      std::memcmp(header + 12, "IHDR", 4) != 0) {
    *reason = std::ferror(file) ? "cannot be read" : "is not a PNG image";
    return false;
  }
  const uint32_t w = big_endian(header + 16);
  const uint32_t h = big_endian(header + 20);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
    *reason = "has a PNG header with no usable size";
    return false;
  }
  *width = int(w);
  *height = int(h);
  return true;
}

bool read_png_rgb(std::FILE* file, RgbImage* image, std::string* reason) {
  std::rewind(file);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&png, file)) {
    *reason = png.message;
    return false;
  }
  if (png.width == 0 || png.height == 0 || png.width > kMaxSide ||
      png.height > kMaxSide) {
    png_image_free(&png);
    *reason = "has no usable size";
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  try {
    image->rgb.assign(PNG_IMAGE_SIZE(png), 0);
  } catch (const std::bad_alloc&) {
    png_image_free(&png);
    *reason = "is too large to decode here";
    return false;
  }
  png_color white = {255, 255, 255};
  if (!png_image_finish_read(&png, &white, image->rgb.data(), 0, nullptr)) {
    *reason = png.message;
    return false;
  }
  image->width = int(png.width);
  image->height = int(png.height);
  return true;
}

}  // namespace tilegrab
