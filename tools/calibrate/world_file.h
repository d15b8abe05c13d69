// NAME.pgw and NAME.prj: the world file and the coordinate system beside
// a PNG, which GIS programs (QGIS, GDAL, ...) read to place it.
#pragma once

#include <string>

#include "tools/calibrate/calibrated_tile.h"

namespace tilegrab {

// The six lines: the pixel's width in degrees, two rotations of 0, its
// height (negative: rows run south), and the centre of the upper left
// pixel, longitude then latitude.
std::string world_file(const CalibratedTile& tile);

// Longitude and latitude on WGS 84, as ESRI's well-known text.
extern const char kWgs84Prj[];

}  // namespace tilegrab
