// The files of the area a run asked for, read as tilegrab-overview reads
// them (tools/overview/outline.h; --borders is its option row): the points
// of a --track GPX file, the rings of a --polygon GeoJSON or KML file.  Kept
// in this one file so that the page follows the overview's reading.
#pragma once

#include <string>

#include "tools/mappage/page_data.h"

namespace tilegrab {

// The points of the GPX file at `path` into `asked.track`.
bool read_asked_track(const std::string& path, AskedArea& asked,
                      std::string& error);

// The rings of the GeoJSON or KML file at `path` into `asked.polygons`.
bool read_asked_polygons(const std::string& path, AskedArea& asked,
                         std::string& error);

}  // namespace tilegrab
