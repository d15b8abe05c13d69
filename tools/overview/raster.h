// Pictures in memory: a grid of pixels of any kind, and the few shapes
// the overview draws on them.  Every drawing operation is cut to the
// grid, so that no position, however wild, writes outside it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/overview/frame.h"

namespace tilegrab {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};
static_assert(sizeof(Rgb) == 3, "canvas rows are handed to libpng as bytes");

template <typename Pixel>
class Raster {
 public:
  Raster(int width, int height, Pixel fill)
      : width_(width),
        height_(height),
        pixels_(static_cast<size_t>(width) * static_cast<size_t>(height),
                fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }

  // Only for positions inside the grid.
  Pixel& at(int x, int y) { return pixels_[index(x, y)]; }
  const Pixel& at(int x, int y) const { return pixels_[index(x, y)]; }
  const Pixel* row(int y) const { return &pixels_[index(0, y)]; }

  // Anywhere; outside the grid it does nothing.
  void set(int x, int y, Pixel pixel) {
    if (contains(x, y)) at(x, y) = pixel;
  }

 private:
  size_t index(int x, int y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) +
           static_cast<size_t>(x);
  }

  int width_;
  int height_;
  std::vector<Pixel> pixels_;
};

using Canvas = Raster<Rgb>;

// Calls plot(x, y) for each pixel of the straight line from (x0, y0) to
// (x1, y1), both ends included (Bresenham's).
template <typename Plot>
void draw_line(int x0, int y0, int x1, int y1, Plot plot) {
  int dx = std::abs(x1 - x0);
  int dy = -std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1;
  int sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    plot(x0, y0);
    if (x0 == x1 && y0 == y1) return;
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

// The border pixels of `rect`.
template <typename Plot>
void draw_outline(const PixelRect& rect, Plot plot) {
  int right = rect.x1 - 1;
  int bottom = rect.y1 - 1;
  draw_line(rect.x0, rect.y0, right, rect.y0, plot);
  draw_line(rect.x0, bottom, right, bottom, plot);
  draw_line(rect.x0, rect.y0, rect.x0, bottom, plot);
  draw_line(right, rect.y0, right, bottom, plot);
}

// Both diagonals of `rect`.
template <typename Plot>
void draw_cross(const PixelRect& rect, Plot plot) {
  draw_line(rect.x0, rect.y0, rect.x1 - 1, rect.y1 - 1, plot);
  draw_line(rect.x1 - 1, rect.y0, rect.x0, rect.y1 - 1, plot);
}

}  // namespace tilegrab
