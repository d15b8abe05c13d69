/*
 * Turns an entry of the map index into a tile with its ground, or refuses it with a reason: the
 * name is checked first, then the footprint.
 */
#include "tools/calibrate/calibrated_tile.h"

#include <optional>
#include <string_view>

#include "tools/companion/files.h"

namespace calibrate {
namespace {

constexpr std::string_view kImageSuffix = ".png";

}  // namespace

bool calibrated_tile(const tilegrab::IndexEntry& entry, CalibratedTile* tile,
                     std::string* reason) {
  const std::string& name = entry.name;
  // The files written are named after the image; a name that reaches
  // into another directory would have them written there.
  if (!tilegrab::is_plain_name(name)) {
    *reason = "tile name '" + name + "' leaves the maps directory";
    return false;
  }
  // The <= refuses the bare name .png too, which would leave an empty stem.
  if (name.size() <= kImageSuffix.size() || !name.ends_with(kImageSuffix)) {
    *reason = "tile name '" + name + "' is not NAME.png";
    return false;
  }
  std::optional<GeoRect> ground =
      tilegrab::indexed_tile_footprint(entry, reason);
  if (!ground) return false;
  if (ground->north > 90 || ground->south < -90) {
    *reason = "the tile reaches beyond 90 degrees of latitude";
    return false;
  }
  // No check comes after this, so a refused entry leaves the tile as it was.
  tile->image = name;
  tile->stem = name.substr(0, name.size() - kImageSuffix.size());
  tile->scale = entry.scale;
  tile->width = entry.width;
  tile->height = entry.height;
  tile->ground = *ground;
  return true;
}

// The ground runs from outer edge to outer edge, so it is divided by the width and not by the
// width less one.
double degrees_per_pixel_x(const CalibratedTile& tile) {
  return (tile.ground.east - tile.ground.west) / tile.width;
}

double degrees_per_pixel_y(const CalibratedTile& tile) {
  return (tile.ground.north - tile.ground.south) / tile.height;
}

}  // namespace calibrate
