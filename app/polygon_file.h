// The area of a "--polygon" run: the polygons of a GeoJSON or KML file,
// read through the world with a cap on the bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/files.h"
#include "base/stop_signal.h"
#include "geo/polygon_area.h"

namespace tilegrab {

// What a polygon file holds.
struct PolygonFile {
  std::vector<AreaPolygon> polygons;  // never empty
  std::size_t corners = 0;            // of all rings
  const char* format = "";            // "GeoJSON" or "KML"
};

// The polygons of the file at `path`, in file order.  Refuses, before
// anything is downloaded, a file that cannot be read
// (ExitStatus::kPolygonUnreadable) and one that holds no usable polygon:
// neither GeoJSON nor KML, no polygon, a ring too short, a coordinate out
// of range, too large, a DOCTYPE (ExitStatus::kPolygonUnusable).  Each
// prints one line that says why.
// A stop asked for while the file is read ends the run.
PolygonFile read_polygon(const std::string& path, Files& files,
                         Console& console, StopSignal& stop);

}  // namespace tilegrab
