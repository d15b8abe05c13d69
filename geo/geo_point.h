// A point on the earth in decimal degrees: a track's point, a polygon's
// corner, a tile's centre.  Pure geography: numbers in, values out.
#pragma once

namespace tilegrab {

// Latitude and longitude in decimal degrees.
struct GeoPoint {
  double lat = 0;
  double lon = 0;
};

}  // namespace tilegrab
