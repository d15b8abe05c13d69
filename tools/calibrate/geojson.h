// maps.geojson: one polygon per tile, for QGIS and web maps.

#ifndef TILEGRAB_TOOLS_CALIBRATE_GEOJSON_H_
#define TILEGRAB_TOOLS_CALIBRATE_GEOJSON_H_

#include <span>
#include <string>

#include "tools/calibrate/calibrated_tile.h"

namespace calibrate {

// A FeatureCollection with one Feature per tile, in the order given: its
// ground as a Polygon (longitude, latitude; anticlockwise), and as
// properties its name, image, scale, width and height.
std::string geojson(std::span<const CalibratedTile> tiles);

}  // namespace calibrate

#endif  // TILEGRAB_TOOLS_CALIBRATE_GEOJSON_H_
