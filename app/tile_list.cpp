/*
 * Each tile becomes one newline-ended line, so an empty plan gives an empty string; the count line
 * is built separately, from whatever number the caller passes.
 */
#include "app/tile_list.h"

#include "base/text_format.h"
#include "geo/tile_name.h"

namespace tilegrab {

std::string tile_list(const std::string& prefix, const ScalePlan& plan) {
  std::string text;
  for (const GeoPoint& tile : plan.tiles)
    text += tile_name(prefix, plan.actual_scale, tile.lat, tile.lon) + " " +
            fixed_decimals(tile.lat, 6) + " " + fixed_decimals(tile.lon, 6) +
            "\n";
  return text;
}

std::string tile_count_line(std::size_t tiles) {
  return text_format("Tiles: %zu\n", tiles);
}

}  // namespace tilegrab
