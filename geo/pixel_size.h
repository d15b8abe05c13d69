// A size in pixels: a tile image's width and height.
#pragma once

namespace tilegrab {

// Width and height in pixels.  Wide enough for any size a PNG's header
// can state (two 32-bit numbers).
struct PixelSize {
  long long width = 0;
  long long height = 0;
  bool operator==(const PixelSize&) const = default;
};

}  // namespace tilegrab
