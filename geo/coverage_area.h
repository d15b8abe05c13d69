// Coverage area: a centre and a size, or four borders, resolved into four
// borders in decimal degrees.  Plain values in, values out: the caller
// prints the reports and turns a fault into its message and status.
#pragma once

#include "base/unset.h"
#include "geo/grid_values.h"

namespace tilegrab {

// The area as the command line gave it.
struct AreaInput {
  double centre_lat = kUnset;
  double centre_lon = kUnset;
  Borders borders{kUnset, kUnset, kUnset, kUnset};
  double east_west_km = kUnset;
  double north_south_km = kUnset;
  bool degrees_minutes = true;  // the coordinates are DD.MMmm
};

// Why an area cannot be used, in the order the checks are made.
enum class AreaFault {
  kNone,
  kTooLarge,  // centre mode: a size above 40000 km
  kNoCentreLat,
  kNoCentreLon,
  kNoStartLat,
  kNoStartLon,
  kNoEndLat,
  kNoEndLon,
  kBadMinutes,  // a DD.MMmm coordinate with minutes above sixty
  kStartLatAboveEnd,
  kStartLonAboveEnd,
};

// Only the east-west size decides: a centre point alone is not enough.
bool is_centre_mode(const AreaInput& input);

struct Area {
  AreaFault fault = AreaFault::kNone;  // kNone: the fields below are set
  double centre_lat = 0.0;             // converted; centre mode only
  double centre_lon = 0.0;
  Borders borders;  // converted, or laid around the centre
};

// Checks that the coordinates of the mode are there (and, in centre mode,
// that the sizes are within the limit), converts DD.MMmm coordinates and
// lays the borders.  The order of the borders is not checked here.
Area resolve_area(const AreaInput& input);

// kStartLatAboveEnd or kStartLonAboveEnd when a start lies above its end;
// equal values pass.
AreaFault check_border_order(const Borders& borders);

}  // namespace tilegrab
