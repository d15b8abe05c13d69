/*
 * Reads a PNG's size from its first 24 bytes without decoding the image. The length is checked
 * before a byte is picked out, which big_endian relies on.
 */
#include "geo/png_header.h"

namespace tilegrab {

namespace {

// The four bytes at `at`, most significant first.
std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Without the cast, a byte from 0x80 up could be sign-extended and overwrite the higher bits.
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::optional<PngHeader> png_header(std::string_view png) {
  constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
  if (png.size() < kPngHeaderBytes || png.substr(0, 8) != kSignature ||
      png.substr(12, 4) != "IHDR")
    return std::nullopt;
  return PngHeader{big_endian(png, 8),
                   {static_cast<double>(big_endian(png, 16)),
                    static_cast<double>(big_endian(png, 20))}};
}

std::optional<PixelSize> png_size(std::string_view png) {
  std::optional<PngHeader> header = png_header(png);
  if (!header) return std::nullopt;
  return header->size;
}

}  // namespace tilegrab
