// NAME.map: the OziExplorer 2.2 calibration file that OziExplorer-type
// viewers (OruxMaps, Locus Map, GPXSee, ...) and GDAL's MAP driver read.

#ifndef TILEGRAB_TOOLS_CALIBRATE_OZI_MAP_H_
#define TILEGRAB_TOOLS_CALIBRATE_OZI_MAP_H_

#include <string>

#include "tools/calibrate/calibrated_tile.h"

namespace calibrate {

// The whole file, CR LF after every line.  The image's four corner
// pixels are its calibration points, clockwise from the north-west.
std::string ozi_map(const CalibratedTile& tile);

}  // namespace calibrate

#endif  // TILEGRAB_TOOLS_CALIBRATE_OZI_MAP_H_
