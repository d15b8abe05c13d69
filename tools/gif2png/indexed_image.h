// An image of palette indices: what a GIF holds and a palette PNG stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tilegrab {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct IndexedImage {
  int width = 0;
  int height = 0;
  // width * height indices, row by row from the top, each below
  // palette.size().
  std::vector<uint8_t> pixels;
  // 1 to 256 entries.
  std::vector<Rgb> palette;
  // The index drawn as fully transparent, or -1 when there is none.
  int transparent = -1;

  uint8_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                  static_cast<size_t>(x)];
  }
};

}  // namespace tilegrab
