// What --list prints instead of fetching: one line per tile the walk hands
// on, with its name and centre, then how many there are.
#pragma once

#include <cstddef>
#include <string>

#include "geo/scale_plan.h"

namespace tilegrab {

// "NAME LAT LON" for each tile of the plan, in fetch order; the centre
// with six decimals, as in the tile's index line.
std::string tile_list(const std::string& prefix, const ScalePlan& plan);

// "Tiles: N", the last line of the list.
std::string tile_count_line(std::size_t tiles);

}  // namespace tilegrab
