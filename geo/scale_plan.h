// One scale's plan: what planning derived from the command line and the
// edition for one scale of a run, down to the tiles it fetches.  The fetch
// loop and the image source read it; --list prints its tiles.
#pragma once

#include <vector>

#include "geo/grid_values.h"
#include "geo/pixel_size.h"

namespace tilegrab {

struct ScalePlan {
  Borders borders;        // decimal degrees, each start not above its end
  int snapped_scale = 0;  // the nearest scale the service offers
  int actual_scale = 0;   // behind grid steps, tile names, index lines
  int zoom_level = 0;     // direct edition: the agent's zoom level
  PixelSize image_size;   // what the run asks the service for
  double lat_overlap_divider = 0.0;
  double lon_overlap_divider = 0.0;
  GridSteps walk_steps;  // the grid the fetch loop walks (actual scale)
  TileFilter keep_tile;  // the tiles of the walk to fetch; empty: all
  // The tiles of the walk that keep_tile keeps, in order, worked out before
  // the first download: what the fetch loop fetches, the progress counts
  // and --list prints.
  std::vector<GeoPoint> tiles;
};

}  // namespace tilegrab
