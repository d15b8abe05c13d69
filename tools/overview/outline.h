// The area a run asked for, drawn over the tiles: the four borders given
// with --borders, the line of a --track file, the rings of a --polygon
// file (tilegrab-mappage reads the same area through these).  An outline is a
// path of points, open or closed; whatever makes one (borders, a track, a
// polygon) hands it to the same extent and the same drawing.
#pragma once

#include <string>
#include <vector>

#include "geo/geo_point.h"
#include "tools/overview/frame.h"
#include "tools/overview/raster.h"

namespace tilegrab {

struct Outline {
  std::vector<GeoPoint> points;
  bool closed = false;  // the last point joined back to the first
};

// The rectangle of four borders, closed.
Outline borders_outline(const GeoRect& borders);

// Reads "SOUTH,WEST,NORTH,EAST" in decimal degrees, as --borders takes
// them: latitudes within -90 to 90, longitudes within -180 to 180, south
// below north and west below east.  On failure, returns false and sets
// `error` to one line.
bool parse_borders(const std::string& value, GeoRect& borders,
                   std::string& error);

// The points of the GPX file at `path` (its tracks, routes and way points
// in file order, as tilegrab reads a --track file), an open path.  The
// file is read in pieces, never held whole.  On failure, returns false
// and sets `error` to one line.
bool read_track_outline(const std::string& path, Outline& outline,
                        std::string& error);

// The polygons of the GeoJSON or KML file at `path`, as tilegrab reads a
// --polygon file, each ring a closed outline added to `rings`.  On
// failure (the file cannot be read or holds no usable polygon), returns
// false and sets `error` to one line.
bool read_polygon_outlines(const std::string& path, std::vector<Outline>& rings,
                           std::string& error);

// Widens `extent` to hold every point of `outline`.
void include(GeoRect& extent, const Outline& outline);

// Draws the path, two pixels wide, in `colour`; cut to the canvas.
void draw_outline_path(Canvas& canvas, const Frame& frame,
                       const Outline& outline, Rgb colour);

}  // namespace tilegrab
