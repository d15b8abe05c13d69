// A tile the map index names, with the ground its image covers: what
// every calibration file is written from.
#pragma once

#include <string>

#include "geo/footprint.h"
#include "geo/index_line.h"

namespace tilegrab {

struct CalibratedTile {
  std::string image;  // the PNG's file name, NAME.png
  std::string stem;   // NAME, which the calibration files are named after
  int scale = 0;
  int width = 0;  // pixels
  int height = 0;
  // The ground of the whole image, from the outer edge of its first
  // pixel to the outer edge of its last.
  GeoRect ground;
};

// The tile of an index entry; false, with `reason` set, for a name that
// is not NAME.png in the directory itself, a size no edition writes, or
// a tile whose ground reaches beyond 90 degrees of latitude.
bool calibrated_tile(const IndexEntry& entry, CalibratedTile& tile,
                     std::string& reason);

// Degrees per pixel across and down.
double degrees_per_pixel_x(const CalibratedTile& tile);
double degrees_per_pixel_y(const CalibratedTile& tile);

}  // namespace tilegrab
