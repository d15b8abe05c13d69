/*
 * Reads the first bytes of an open file and takes the image size from them, refusing a wrong IHDR
 * length or a side that is zero or over the limit.
 */
#include "tools/companion/png_size.h"

#include <cstdint>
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
  // A short file gives fewer bytes, so only those read are passed on.
  const std::optional<PngHeader> header = png_header({bytes, got});
  if (!header || header->ihdr_length != kIhdrLength) {
    reason = std::ferror(file) ? "cannot be read" : "is not a PNG image";
    return false;
  }
  const double w = header->size.width;
  const double h = header->size.height;
  // Checked before the casts, since a header can state a side too large for an int.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) {
    reason = "has a PNG header with no usable size";
    return false;
  }
  width = int(w);
  height = int(h);
  return true;
}

}  // namespace tilegrab
