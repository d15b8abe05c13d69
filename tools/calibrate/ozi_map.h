// NAME.map: the OziExplorer 2.2 calibration file that OziExplorer-type
// viewers (OruxMaps, Locus Map, GPXSee, ...) and GDAL's MAP driver read.
#pragma once

#include <string>

#include "tools/calibrate/calibrated_tile.h"

namespace tilegrab {

// The whole file, CR LF after every line.  The image's four corner
// pixels are its calibration points, clockwise from the north-west.
std::string ozi_map(const CalibratedTile& tile);

}  // namespace tilegrab
