// Reading a GPX file: the points of its tracks, routes and way points, in
// the order they stand in the file, or one line that says what is wrong.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/read_piece.h"
#include "geo/geo_point.h"

namespace tilegrab {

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
  // Latitudes from -90 to 90, longitudes from -180 to 180.
  std::vector<GeoPoint> points;
  // One line without a line end, naming the line of the file where it
  // can, such as "line 12: <trkpt> has no lat attribute".
  std::string error;
};

// Reads a GPX file piece by piece, as it comes from the disk: it keeps the
// points and expat's buffer, never the file.  What it accepts and refuses
// is read_gpx's, whatever the pieces are: the same points or the same
// line, the refusal of a file larger than limits.max_bytes before every
// other one.
class GpxStream {
 public:
  explicit GpxStream(const GpxLimits& limits = {});
  ~GpxStream();
  GpxStream(const GpxStream&) = delete;
  GpxStream& operator=(const GpxStream&) = delete;

  // The next piece of the file, of any length.  Once the file is refused,
  // the pieces are only counted, as a larger file is refused for its size
  // whatever else is wrong with it; past limits.max_bytes no piece can
  // change the reading, and the caller reads no further.
  void feed(std::string_view piece);
  // The end of the file: its reading.  Called once.
  GpxReading finish();

 private:
  class Parser;
  std::unique_ptr<Parser> parser_;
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
// without being read whole; one that reads it from the disk feeds a
// GpxStream instead of holding the file.
GpxReading read_gpx(std::string_view bytes, const GpxLimits& limits = {});

// Reads the GPX file that `read` reads, in pieces fed to a GpxStream and
// let go: to its end or one byte past limits.max_bytes, which tells a file
// that is too large from one that just fits.  nullopt when a read failed.
std::optional<GpxReading> read_gpx_file(const ReadPiece& read,
                                        const GpxLimits& limits = {});

}  // namespace tilegrab
