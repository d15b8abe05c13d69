// Reading a GPX file: the points of its tracks, routes and way points, in
// the order they stand in the file, or one line that says what is wrong.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tilegrab {

// A point of the file, in degrees: latitude from -90 to 90, longitude
// from -180 to 180.
struct GpxPoint {
  double lat;
  double lon;
};

// Bounds that keep a hostile file from taking the memory or the time of
// the machine.  A GPX file of a long journey recorded every second holds
// some ten thousand points in a few MiB.
struct GpxLimits {
  std::size_t max_bytes = std::size_t{64} << 20;
  std::size_t max_points = 1000000;
  int max_depth = 64;  // elements open at once, the root included
};

// What read_gpx found: either points (and no error) or an error (and no
// point).
struct GpxReading {
  std::vector<GpxPoint> points;
  // One line without a line end, naming the line of the file where it
  // can, such as "line 12: <trkpt> has no lat attribute".
  std::string error;
};

// Reads the bytes of a GPX file (1.0 or 1.1; the GPX namespace may be
// left out).  The points are the trkpt, rtept and wpt elements, each with
// its lat and lon attributes, in file order; elements of other namespaces
// and anything inside <extensions> are passed over.  Refused: text that is
// not well-formed XML, a root element other than gpx, a file without any
// point, a point whose lat or lon is missing, not a number or out of
// range, any DOCTYPE or entity declaration (GPX needs none, and they are
// how entity expansion attacks come in; nothing outside the bytes is ever
// loaded), and anything beyond `limits`.  A caller reading a file reads
// at most limits.max_bytes + 1 bytes, so that a larger file is refused
// without being read whole.
GpxReading read_gpx(std::string_view bytes, const GpxLimits& limits = {});

}  // namespace tilegrab
