// The tile grid: the tile count announced before the download, and the walk
// that hands each tile centre to the fetch loop.
#pragma once

#include <functional>

#include "core/settings.h"

namespace tilegrab {

struct Edition;

// Latitude steps of the two editions, from the step base d.
double direct_latitude_step(double step_base, double lat_divider);
double scrape_latitude_step(double step_base, double lat_divider);

// Longitude step of a row at latitude `lat` (degrees).
double longitude_step(double step_base, double lon_divider, double lat);

// Number of tile centres for the borders, counted from settings._scale.
// Saturates at the largest int; bounded in time for every input.
int file_count(double slat, double slon, double endlat, double endlon,
               const RunSettings& settings, const Edition& edition);

// Walks the grid with steps from `walk_scale`, handing each tile centre to
// `per_tile` in order (rows south to north, west to east within a row).
// Hands on nothing when settings._scale is 1000 or less.  A step that does
// not move the position forward (a scale of zero or below, or borders so
// far out that adding the step changes nothing) ends the row or the walk
// instead of handing the same tile on forever.
void walk_grid(const RunSettings& settings, const Edition& edition,
               int walk_scale,
               const std::function<void(double lat, double lon)>& per_tile);

}  // namespace tilegrab
