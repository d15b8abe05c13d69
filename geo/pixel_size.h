// A size in pixels: a tile image's width and height.
#pragma once

namespace tilegrab {

// Width and height in pixels.  The size a run asks for may hold a
// fraction where a resolution multiplier makes one (1332 at 1.2); an
// image's own size, such as a PNG's header states it, is whole (two 32-bit
// numbers, held exactly).
struct PixelSize {
  double width = 0;
  double height = 0;
  bool operator==(const PixelSize&) const = default;
};

}  // namespace tilegrab
