/*
 * Compares the ground each tile shows with the rectangle asked for. The shortfall function only
 * measures, while the other two correct: one raises the north border before the walk, the other
 * drops useless tiles after it. Both the measuring and the dropping use the same test for being
 * outside, so their counts agree.
 */
#include "geo/area_cover.h"

#include <algorithm>

#include "geo/corridor.h"
#include "geo/footprint.h"

namespace tilegrab {

namespace {

constexpr double kNorthPole = 90.0;

bool wholly_outside(const GeoRect& ground, const Borders& area) {
  return ground.west >= area.end_lon || ground.east <= area.start_lon ||
         ground.south >= area.end_lat || ground.north <= area.start_lat;
}

}  // namespace

AreaShortfall area_shortfall(const std::vector<GeoPoint>& tiles,
                             const Borders& area, double step_base,
                             double height_factor) {
  AreaShortfall shortfall;
  // Without tiles there is no northmost ground to measure from, so both values stay 0.
  if (tiles.empty()) return shortfall;
  double northmost = tiles.front().lat;
  for (const GeoPoint& tile : tiles) {
    GeoRect ground =
        tile_footprint(step_base, height_factor, tile.lat, tile.lon);
    if (wholly_outside(ground, area)) ++shortfall.outside;
    northmost = std::max(northmost, ground.north);
  }
  // No ground lies beyond the pole to be missed.
  double north = std::min(area.end_lat, kNorthPole);
  // With one row at 0 and tiles 0.12 tall, the ground ends at 0.06; a border at 0.1 leaves a gap
  // of 0.04. Ground past the border gives 0, not a negative gap.
  shortfall.north_gap_degrees = std::max(north - northmost, 0.0);
  return shortfall;
}

double covering_north_border(const Borders& area, const GridSteps& steps,
                             double height_factor) {
  return covering_north(area.end_lat, steps.lat_step,
                        steps.step_base * height_factor);
}

std::size_t leave_out_outside(std::vector<GeoPoint>& tiles, const Borders& area,
                              double step_base, double height_factor) {
  auto outside = [&](const GeoPoint& tile) {
    return wholly_outside(
        tile_footprint(step_base, height_factor, tile.lat, tile.lon), area);
  };
  auto kept_end = std::remove_if(tiles.begin(), tiles.end(), outside);
  // Counted before the erase, which shortens the vector and invalidates kept_end.
  std::size_t left_out = static_cast<std::size_t>(tiles.end() - kept_end);
  tiles.erase(kept_end, tiles.end());
  return left_out;
}

}  // namespace tilegrab
