// maps.geojson: one polygon per tile, for QGIS and web maps.
#pragma once

#include <span>
#include <string>

#include "tools/calibrate/calibrated_tile.h"

namespace tilegrab {

// A FeatureCollection with one Feature per tile, in the order given: its
// ground as a Polygon (longitude, latitude; anticlockwise), and as
// properties its name, image, scale, width and height.
std::string geojson(std::span<const CalibratedTile> tiles);

}  // namespace tilegrab
