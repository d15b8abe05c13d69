// Tile centres and track points on the earth: a latitude beyond 90
// degrees names no ground, and a longitude outside -180..180 names the
// same ground as one within.  Pure geography: numbers in, values out.
#pragma once

#include <cstddef>
#include <vector>

#include "geo/grid_values.h"

namespace tilegrab {

// `lon` brought into -180..180 by whole turns; a longitude within the
// range is returned as it is, so is nan.
double wrapped_longitude(double lon);

// The tiles of a plan as laid on the earth.
struct TilesOnEarth {
  std::vector<GeoPoint> tiles;  // in their order, longitudes wrapped
  std::size_t left_out = 0;     // centres beyond 90 degrees, or not finite
  std::size_t moved = 0;        // longitudes brought into -180..180
};

// Leaves out the tiles whose centre lies beyond 90 degrees of latitude
// (or whose latitude or longitude is not a finite number), and wraps
// the longitudes of the others.
TilesOnEarth tiles_on_earth(const std::vector<GeoPoint>& tiles);

// Leaves out, row by row (the tiles of one latitude, one after the other),
// each tile one whole turn (360 degrees) or more east of its row's first
// tile: the ground it shows, the tiles of the row's first turn show
// already.  For a grid that lays whole rows (an area's).  Returns how
// many it left out.
std::size_t leave_out_second_turns(std::vector<GeoPoint>& tiles);

// True when every row a grid lays over `borders` lies beyond 90 degrees
// of latitude, north or south, while the grid would lay tiles at all.
bool lies_beyond_the_poles(const Borders& borders);

}  // namespace tilegrab
