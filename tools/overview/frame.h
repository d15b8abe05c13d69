// The picture's frame: plain latitude and longitude, the same number of
// pixels for a degree of either, north up, scaled so that the covered
// extent fills a square of the given size in its longer direction.  The
// map may stand anywhere in a larger picture, margins around it.
#pragma once

#include <string>

#include "geo/footprint.h"

namespace tilegrab {

// A tile's ground and the extent of them all, as tilegrab's grid gives
// them (geo/footprint.h).

// Widens `extent` to hold `box`.
void include(GeoRect& extent, const GeoRect& box);

// Pixels [x0, x1) x [y0, y1).
struct PixelRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
};

class Frame {
 public:
  // A frame for `extent` at most `max_side` pixels wide and high.  On
  // failure (an extent too wide to measure in doubles), returns false
  // and sets `reason`.
  static bool make(const GeoRect& extent, int max_side, Frame& frame,
                   std::string& reason);

  // Moves the map's top left corner to (left, top) of the picture;
  // a new frame's stands at (0, 0).
  void place_at(int left, int top);

  // The map's size, and the pixels it takes in the picture.
  int width() const { return width_; }
  int height() const { return height_; }
  PixelRect area() const {
    return {left_, top_, left_ + width_, top_ + height_};
  }
  const GeoRect& extent() const { return extent_; }
  double pixels_per_degree() const { return scale_; }

  // Pixel positions in the picture, not rounded, of a longitude and a
  // latitude.
  double x_of(double lon) const {
    return left_ + (lon - extent_.west) * scale_;
  }
  double y_of(double lat) const {
    return top_ + (extent_.north - lat) * scale_;
  }

  // The pixels `box` covers, cut to the map: at least one.
  PixelRect rect_of(const GeoRect& box) const;

 private:
  GeoRect extent_;
  double scale_ = 1;  // pixels per degree
  int left_ = 0;
  int top_ = 0;
  int width_ = 1;
  int height_ = 1;
};

}  // namespace tilegrab
