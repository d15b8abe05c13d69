#include "geo/on_earth.h"

#include <cmath>

namespace tilegrab {

double wrapped_longitude(double lon) {
  if (!(lon < -180.0 || lon > 180.0)) return lon;
  // Exact: the remainder of two doubles is representable.
  return std::remainder(lon, 360.0);
}

TilesOnEarth tiles_on_earth(const std::vector<GeoPoint>& tiles) {
  TilesOnEarth fit;
  fit.tiles.reserve(tiles.size());
  for (const GeoPoint& tile : tiles) {
    bool on_earth = std::isfinite(tile.lon) && std::fabs(tile.lat) <= 90.0;
    if (!on_earth) {
      ++fit.left_out;
      continue;
    }
    double lon = wrapped_longitude(tile.lon);
    if (lon != tile.lon) ++fit.moved;
    fit.tiles.push_back({tile.lat, lon});
  }
  return fit;
}

std::size_t leave_out_second_turns(std::vector<GeoPoint>& tiles) {
  std::size_t kept = 0;
  double row_lat = 0;
  double row_start = 0;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const GeoPoint& tile = tiles[i];
    if (i == 0 || tile.lat != row_lat) {
      row_lat = tile.lat;
      row_start = tile.lon;
    } else if (tile.lon - row_start >= 360.0) {
      continue;
    }
    tiles[kept++] = tile;
  }
  std::size_t left_out = tiles.size() - kept;
  tiles.resize(kept);
  return left_out;
}

bool lies_beyond_the_poles(const Borders& b) {
  // A grid without a tile lies nowhere; nan borders lay none either.
  if (!(b.start_lat < b.end_lat) || !(b.start_lon < b.end_lon)) return false;
  // Rows run from the start latitude up to below the end latitude.
  return b.start_lat > 90.0 || b.end_lat <= -90.0;
}

}  // namespace tilegrab
