// Reading an area's outline from a GeoJSON or a KML file: its polygons,
// each an outer boundary with the holes cut out of it, or one line that
// says what is wrong.  Which of the two a file is, its first bytes tell.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/read_piece.h"
#include "geo/geo_point.h"

namespace tilegrab {

// A closed ring of corners (latitudes from -90 to 90, longitudes from
// -180 to 180): the last joins the first again, whether or not
// the file repeats the first at the end (the repeat is left out here).  At
// least three corners.
using OutlineRing = std::vector<GeoPoint>;

// One polygon: rings[0] is its outer boundary, every other ring a hole.
struct OutlinePolygon {
  std::vector<OutlineRing> rings;
};

// Bounds that keep a hostile file from taking the memory or the time of
// the machine.  A country's detailed outline holds some hundred thousand
// corners in a few MiB.
struct OutlineLimits {
  std::size_t max_bytes = std::size_t{64} << 20;
  std::size_t max_points = 1000000;  // positions of all rings together
  int max_depth = 64;  // XML elements, or JSON arrays and objects, open at once
};

enum class OutlineFormat { kGeoJson, kKml };

// What read_outline found: either polygons (and no error) or an error (and
// no polygon).
struct OutlineReading {
  OutlineFormat format = OutlineFormat::kGeoJson;
  std::vector<OutlinePolygon> polygons;
  // One line without a line end, naming where in the file it can, such as
  // "line 12: <coordinates> holds \"8.2,x\", not longitude,latitude" or
  // "features[2].geometry.coordinates[0]: a ring needs 4 positions or more".
  std::string error;
};

// Reads the bytes of an outline file.  A file whose first character (after
// a byte order mark and blanks) is '{' is read as GeoJSON, one whose first
// is '<' as KML; anything else is refused.
//
// GeoJSON (RFC 7946): a Polygon or MultiPolygon, a GeometryCollection of
// geometries, a Feature with such a geometry or a FeatureCollection of
// Features.  Positions are [longitude, latitude], an altitude after them
// passed over; geometries of other types (points, lines) and features
// without a geometry are passed over.
//
// KML: every <Polygon> in the document (in a Placemark, a MultiGeometry, a
// Folder), its <outerBoundaryIs> the boundary and each <innerBoundaryIs> a
// hole, their <LinearRing><coordinates> "lon,lat[,alt]" tuples apart by
// blanks.  Elements of other namespaces are passed over.
//
// Refused: text that is not well-formed JSON or XML; a file without any
// polygon; a ring of fewer than four positions (three corners and the
// first again, as both formats write it; the repeat may be left out); a
// position that is not two or three numbers within range; for KML a root
// element other than kml, any DOCTYPE or entity declaration (KML needs
// none, and they are how entity expansion attacks come in; nothing outside
// the bytes is ever loaded); and anything beyond `limits`.  A caller
// reading a file reads at most limits.max_bytes + 1 bytes, so that a
// larger file is refused without being read whole.
//
// `between_pieces`, when given, is called every few thousand pieces of a
// GeoJSON file read (well within a millisecond of one another), so that a
// caller can end a long read: it may throw, and the read ends with it.
OutlineReading read_outline(std::string_view bytes,
                            const OutlineLimits& limits = {},
                            const std::function<void()>& between_pieces = {});

// Reads the outline file that `read` reads: to its end or one byte past
// limits.max_bytes, which tells a file that is too large from one that
// just fits.  nullopt when a read failed.  `between_pieces` is called as
// read_outline calls it.
std::optional<OutlineReading> read_outline_file(
    const ReadPiece& read, const OutlineLimits& limits = {},
    const std::function<void()>& between_pieces = {});

// The format's name as a message gives it: "GeoJSON" or "KML".
const char* format_name(OutlineFormat format);

}  // namespace tilegrab
