/*
 * Writes the tiles as one GeoJSON FeatureCollection, put together as text with a line for each
 * tile, whose names go through json_string for the quoting.
 */
#include "tools/calibrate/geojson.h"

#include "tools/calibrate/number_text.h"
#include "tools/companion/text_escape.h"

namespace tilegrab {
namespace {

// A billionth of a degree is about 0.1 mm on the ground.
constexpr int kDecimals = 9;

std::string position(double lon, double lat) {
  return "[" + fixed(lon, kDecimals) + "," + fixed(lat, kDecimals) + "]";
}

std::string feature(const CalibratedTile& tile) {
  const GeoRect& g = tile.ground;
  // The ring ends on its first corner again, as GeoJSON asks, so it has five positions.
  return "{\"type\":\"Feature\",\"properties\":{\"name\":" +
         json_string(tile.stem) + ",\"image\":" + json_string(tile.image) +
         ",\"scale\":" + std::to_string(tile.scale) +
         ",\"width\":" + std::to_string(tile.width) +
         ",\"height\":" + std::to_string(tile.height) +
         "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[" +
         position(g.west, g.south) + "," + position(g.east, g.south) + "," +
         position(g.east, g.north) + "," + position(g.west, g.north) + "," +
         position(g.west, g.south) + "]]}}";
}

}  // namespace

std::string geojson(std::span<const CalibratedTile> tiles) {
  std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
  // The comma goes before every tile but the first, so none trails.
  for (size_t i = 0; i < tiles.size(); ++i)
    out += std::string(i == 0 ? "\n" : ",\n") + feature(tiles[i]);
  return out + "\n]}\n";
}

}  // namespace tilegrab
