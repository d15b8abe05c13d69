#include "tools/overview/footprint.h"

#include <algorithm>
#include <cmath>

namespace overview {
namespace {

constexpr double kPi = 3.141592653589793;

constexpr Edition kEditions[] = {
    {"direct", 1332, 2.8e-06, 1.0, true},
    {"direct", 1998, 2.8e-06, 1.5, true},  // high resolution, -r 1
    {"scrape", 900, 1e-06, 1.5, false},
};

// Degrees of latitude a tile covers for the step base `d`.  The scrape
// edition's grid multiplies by 1000 first and divides by 780 last.
double latitude_extent(const Edition& edition, double d) {
  if (edition.direct) return d * 1.2;
  return d * 1000.0 / 780.0;
}

}  // namespace

const Edition* edition_for_size(int width, int height) {
  for (const Edition& edition : kEditions) {
    if (width == edition.image_size && height == edition.image_size)
      return &edition;
  }
  return nullptr;
}

bool footprint(const IndexEntry& entry, Box* box, std::string* reason) {
  const Edition* edition = edition_for_size(entry.width, entry.height);
  if (!edition) {
    *reason = "image size " + std::to_string(entry.width) + "x" +
              std::to_string(entry.height) +
              " is none that tilegrab writes (900, 1332 or 1998 square)";
    return false;
  }
  double d = entry.scale * edition->step_unit * edition->multiplier;
  double half_height = latitude_extent(*edition, d) / 2;
  double half_width = d * 1.25 / std::abs(std::cos(entry.lat * kPi / 180)) / 2;
  Box result{entry.lat - half_height, entry.lat + half_height,
             entry.lon - half_width, entry.lon + half_width};
  // Far out, or at a pole, the box can round to nothing or overflow.
  if (!std::isfinite(result.south) || !std::isfinite(result.north) ||
      !std::isfinite(result.west) || !std::isfinite(result.east) ||
      !(result.north > result.south) || !(result.east > result.west)) {
    *reason = "the tile's ground cannot be worked out at this place";
    return false;
  }
  *box = result;
  return true;
}

void include(Box* extent, const Box& box) {
  extent->south = std::min(extent->south, box.south);
  extent->north = std::max(extent->north, box.north);
  extent->west = std::min(extent->west, box.west);
  extent->east = std::max(extent->east, box.east);
}

}  // namespace overview
