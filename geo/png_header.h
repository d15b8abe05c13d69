// What the first bytes of a PNG say about it: the tile image's size, as
// its header (the signature and the IHDR chunk) states it.  tilegrab
// checks a converted tile's size with it, and tilegrab-calibrate reads a
// tile's size with it.  Bytes in, values out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "geo/pixel_size.h"

namespace tilegrab {

// Bytes enough for png_header(): the signature, IHDR's length and type,
// the width and the height.
inline constexpr std::size_t kPngHeaderBytes = 24;

struct PngHeader {
  std::uint32_t ihdr_length = 0;  // 13 in every PNG
  PixelSize size;
};

// The header at the start of `png`; nullopt when `png` does not begin as
// a PNG does (its signature, then a chunk of type IHDR).
std::optional<PngHeader> png_header(std::string_view png);

// The width and height png_header() reads.
std::optional<PixelSize> png_size(std::string_view png);

}  // namespace tilegrab
