/*
 * Takes an image's width and height from the first 24 bytes of a stream and decodes nothing. The
 * checks go from read error to signature, first chunk and size, and the first to fail sets the
 * reason. The caller's width and height are written only after all of them have passed.
 */
#include "tools/mappage/png_header.h"

#include <cstdint>
#include <cstring>

namespace mappage {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P',  'N',  'G',
                                         '\r', '\n', 0x1a, '\n'};
// Signature, chunk length, "IHDR", width, height.
constexpr size_t kHeaderBytes = 24;

uint32_t big_endian(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
         (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

bool read_png_size(std::FILE* file, int& width, int& height,
                   std::string& reason) {
  unsigned char header[kHeaderBytes];
  const size_t got = std::fread(header, 1, sizeof header, file);
  // A failed read also gives a short count, so it is looked for first; otherwise it would be
  // reported as "not a PNG image".
  if (std::ferror(file)) {
    reason = "cannot be read";
    return false;
  }
  if (got < sizeof header ||
      std::memcmp(header, kSignature, sizeof kSignature) != 0) {
    reason = "is not a PNG image";
    return false;
  }
  if (big_endian(header + 8) != 13 ||
      std::memcmp(header + 12, "IHDR", 4) != 0) {
    reason = "is not a PNG image: its header is damaged";
    return false;
  }
  const uint32_t w = big_endian(header + 16);
  const uint32_t h = big_endian(header + 20);
  // PNG allows at most 2^31 - 1 pixels a side.
  if (w == 0 || h == 0 || w > 0x7fffffffU || h > 0x7fffffffU) {
    reason = "is not a PNG image: its size is not one";
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace mappage
