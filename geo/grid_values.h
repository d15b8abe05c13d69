// The value types of the tile grid: an area's four borders, a tile's
// centre (a GeoPoint), the steps of a grid at one scale, and the filter that
// picks the tiles of a walk.
#pragma once

#include <functional>

#include "geo/geo_point.h"

namespace tilegrab {

// Four borders in decimal degrees.
struct Borders {
  double start_lat = 0.0;
  double start_lon = 0.0;
  double end_lat = 0.0;
  double end_lon = 0.0;
};

// The steps of a tile grid at one scale: the step base (degrees), the
// latitude step worked out from it by the edition's rule, and the divider
// that sets the longitude overlap.
struct GridSteps {
  double step_base = 0.0;
  double lat_step = 0.0;
  double lon_divider = 0.0;
};

// Which tiles of a walk are fetched: true for a tile centre to fetch.
using TileFilter = std::function<bool(double lat, double lon)>;

}  // namespace tilegrab
