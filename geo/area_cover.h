// How the tiles of an area's walk lie on its rectangle.  The walk lays its
// rows from the south border up to below the north one and ends each row
// with the first tile at or past the east border; so the last row's ground
// may end short of the north border, and a row's last tiles may show ground
// wholly east of the area.  Pure geography: numbers in, values out.
#pragma once

#include <cstddef>
#include <vector>

#include "geo/grid_values.h"

namespace tilegrab {

// What a walk's tiles miss of an area and what they fetch beyond it.
struct AreaShortfall {
  // Degrees of latitude between the northmost ground and the north border
  // (the pole at most); 0 when the ground reaches it.
  double north_gap_degrees = 0.0;
  std::size_t outside = 0;  // tiles whose ground lies wholly outside
};

// The shortfall of `tiles` (centres in the walk's continuous longitudes)
// over the rectangle `area`, each tile's ground from `step_base` and
// `height_factor` (tile_footprint).
AreaShortfall area_shortfall(const std::vector<GeoPoint>& tiles,
                             const Borders& area, double step_base,
                             double height_factor);

// The north border to walk so that the rows cover `area` up to its north
// border: one row more where the last row's ground ends short of it.  The
// row added lies partly within the area, since a latitude step is never
// more than a tile's height.
double covering_north_border(const Borders& area, const GridSteps& steps,
                             double height_factor);

// Leaves out the tiles whose ground lies wholly outside `area` (touching
// a border is outside); returns how many.
std::size_t leave_out_outside(std::vector<GeoPoint>& tiles, const Borders& area,
                              double step_base, double height_factor);

}  // namespace tilegrab
