/*
 * Turns degrees into pixels for one map. `make` copies the extent and fixes scale and size, so
 * `include` must have taken in the boxes before it is called. `place_at` may then shift the map,
 * and `rect_of` gives whole pixels of the picture.
 */
#include "tools/overview/frame.h"

#include <algorithm>
#include <cmath>

namespace tilegrab {
namespace {

// A pixel position, rounded and cut to [0, limit]; NaN lands on 0.
int clamp_pixel(double position, int limit) {
  if (!(position > 0)) return 0;
  // Tested before rounding, so that a huge or infinite position never reaches the conversion to
  // int.
  if (position >= limit) return limit;
  return static_cast<int>(std::lround(position));
}

// [first, last) at least one pixel wide, inside [0, limit).
void widen_to_one(int& first, int& last, int limit) {
  if (last > first) return;
  // A box past the far edge has both ends at `limit`: with 1600 it becomes [1599, 1600).
  if (first >= limit) first = limit - 1;
  last = first + 1;
}

int side(double span, double scale, int max_side) {
  return std::clamp(static_cast<int>(std::lround(span * scale)), 1, max_side);
}

}  // namespace

void include(GeoRect& extent, const GeoRect& box) {
  extent.south = std::min(extent.south, box.south);
  extent.north = std::max(extent.north, box.north);
  extent.west = std::min(extent.west, box.west);
  extent.east = std::max(extent.east, box.east);
}

bool Frame::make(const GeoRect& extent, int max_side, Frame& frame,
                 std::string& reason) {
  double lon_span = extent.east - extent.west;
  double lat_span = extent.north - extent.south;
  if (!std::isfinite(lon_span) || !std::isfinite(lat_span) || !(lon_span > 0) ||
      !(lat_span > 0) || max_side < 1) {
    reason = "the tiles spread over more degrees than can be drawn";
    return false;
  }
  Frame result;
  result.extent_ = extent;
  // The longer span sets the scale for both directions: 1 by 2 degrees at 1600 gives 800 pixels
  // per degree, a map of 1600 x 800.
  result.scale_ = max_side / std::max(lon_span, lat_span);
  result.width_ = side(lon_span, result.scale_, max_side);
  result.height_ = side(lat_span, result.scale_, max_side);
  frame = result;
  return true;
}

void Frame::place_at(int left, int top) {
  left_ = left;
  top_ = top;
}

PixelRect Frame::rect_of(const GeoRect& box) const {
  // Rounded within the map, so that the margins move no tile edge.
  PixelRect rect;
  // Boxes that share an edge round it to the same pixel, so neighbours meet without a gap.
  rect.x0 = clamp_pixel(x_of(box.west) - left_, width_);
  rect.x1 = clamp_pixel(x_of(box.east) - left_, width_);
  rect.y0 = clamp_pixel(y_of(box.north) - top_, height_);
  rect.y1 = clamp_pixel(y_of(box.south) - top_, height_);
  widen_to_one(rect.x0, rect.x1, width_);
  widen_to_one(rect.y0, rect.y1, height_);
  return {rect.x0 + left_, rect.y0 + top_, rect.x1 + left_, rect.y1 + top_};
}

}  // namespace tilegrab
