// tilegrab-mappage: the command line, and the page written for a maps
// directory.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/mappage/page_data.h"

namespace tilegrab {

struct MapPageOptions {
  std::string maps_dir;
  std::string leaflet_dir;         // where Leaflet's files are read from
  std::optional<GeoRect> borders;  // --borders
  std::string track;               // --track: a GPX file; "": none
  std::string polygon;             // --polygon: a GeoJSON or KML file; "": none
};

// The whole program.  Writes the page, prints its one-line summary on
// `out` and each problem on `err`; returns the exit status: 0 when the
// page was written, 1 when there was nothing to show or it could not be
// written, 2 for a command-line mistake or when Leaflet is not found.
// `leaflet_dir` is where Leaflet is looked for unless --leaflet says.
int run(const std::vector<std::string>& args, const std::string& leaflet_dir,
        std::ostream& out, std::ostream& err);

}  // namespace tilegrab
