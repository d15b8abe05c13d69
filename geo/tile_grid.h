// The tile grid: the tile count announced before the download, and the walk
// that hands each tile centre to the fetch loop.  The steps come in as
// plain numbers; how an edition works out its latitude step is its own.
#pragma once

#include <functional>

#include "geo/scale_plan.h"

namespace tilegrab {

struct OverlapDividers {
  double lat;
  double lon;
};

// The two overlap dividers for a resolution multiplier.
OverlapDividers overlap_dividers(double resolution_multiplier);

// The step base in degrees: scale x degrees per scale unit x multiplier.
double step_base(int scale, double degrees_per_scale_unit,
                 double resolution_multiplier);

// Longitude step of a row at latitude `lat` (degrees).
double longitude_step(double step_base, double lon_divider, double lat);

// Number of tile centres within the borders.  Saturates at the largest
// int; bounded in time for every input.
int count_tiles(const Borders& borders, const GridSteps& steps);

// Walks the grid, handing each tile centre to `per_tile` in order (rows
// south to north, west to east within a row).  A step that does not
// move the position forward (a scale of zero or below, or borders so far out
// that adding the step changes nothing) ends the row or the walk instead of
// handing the same tile on forever.  Rows that cannot hold a tile (the start
// longitude not below the end longitude, or either of them nan) end the
// walk at once, so that each turn of its loops hands a tile on.
void walk_grid(const Borders& borders, const GridSteps& steps,
               const std::function<void(double lat, double lon)>& per_tile);

// The tiles `plan` fetches, in the order they are fetched: the walk over
// its borders with its steps, less the tiles its filter leaves out.
void walk_plan(const ScalePlan& plan,
               const std::function<void(double lat, double lon)>& per_tile);

}  // namespace tilegrab
