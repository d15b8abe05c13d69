#include "geo/footprint.h"

#include <cmath>
#include <numbers>

#include "base/text_format.h"
#include "geo/tile_grid.h"

namespace tilegrab {

const TileShape* tile_shape_for_size(int width, int height) {
  for (const TileShape& shape : kTileShapes) {
    if (width == shape.image_size && height == shape.image_size) return &shape;
  }
  return nullptr;
}

GeoRect tile_footprint(double step_base, double lat_factor, double lat,
                       double lon) {
  double half_height = step_base * lat_factor / 2;
  double half_width =
      step_base * (1.25 / std::fabs(std::cos(lat * std::numbers::pi / 180))) /
      2;
  return {lat - half_height, lat + half_height, lon - half_width,
          lon + half_width};
}

std::optional<GeoRect> indexed_tile_footprint(const IndexEntry& entry,
                                              std::string* reason) {
  const TileShape* shape = tile_shape_for_size(entry.width, entry.height);
  if (shape == nullptr) {
    *reason = "image size " + std::to_string(entry.width) + "x" +
              std::to_string(entry.height) +
              " is none that tilegrab writes (900, 1332 or 1998 square)";
    return std::nullopt;
  }
  GeoRect ground =
      tile_footprint(step_base(entry.scale, shape->degrees_per_scale_unit,
                               shape->resolution_multiplier),
                     shape->height_factor, entry.lat, entry.lon);
  // Far out, or at a pole, the box can round to nothing or overflow.
  if (!std::isfinite(ground.south) || !std::isfinite(ground.north) ||
      !std::isfinite(ground.west) || !std::isfinite(ground.east) ||
      !(ground.north > ground.south) || !(ground.east > ground.west)) {
    *reason = "the tile's ground cannot be worked out at this place";
    return std::nullopt;
  }
  // No tile of the earth lies there, or shows that much of it: a centre
  // beyond a pole, a scale far beyond any map's, or a latitude so close to
  // a pole that a row's tiles would each span the earth many times.
  if (!(std::fabs(entry.lat) <= 90)) {
    *reason = text_format("latitude %.10g lies beyond the poles", entry.lat);
    return std::nullopt;
  }
  double height = ground.north - ground.south;
  double width = ground.east - ground.west;
  if (height > 180 || width > 360) {
    *reason = text_format(
        "the tile's ground, %.4g by %.4g degrees, is larger than the earth's",
        width, height);
    return std::nullopt;
  }
  return ground;
}

}  // namespace tilegrab
