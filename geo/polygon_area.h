// Maps of an area of any shape: polygons with holes and a margin around
// them, the box a grid is laid over, and whether the ground of a tile of
// that grid meets the area.  Pure geography: numbers in, values out.
#pragma once

#include <span>
#include <vector>

#include "geo/local_plane.h"
#include "geo/segment_index.h"

namespace tilegrab {

// A polygon in degrees: rings[0] its outer boundary, every other ring a
// hole in it.  Each ring is closed (its last corner joins its first) and
// has three corners or more.
struct AreaPolygon {
  std::vector<std::vector<GeoPoint>> rings;
};

// The polygons laid on continuous longitudes, as a track is
// (continuous_longitudes in geo/corridor.h): an edge whose longitude step
// exceeds 180 degrees is taken the short way round, so that a polygon
// across 180 degrees goes on beyond it instead of around the earth.  A step
// of a whole turn, from one side of 180 degrees to the other (-180 to 180),
// is the way round the earth and kept.  The holes of a polygon so moved are
// moved by whole turns to lie with its outer ring.  A polygon that crosses
// no 180 degrees, and one with a ring that winds around a pole (its short
// steps add up to a whole turn), stay as they are.
void lay_on_continuous_longitudes(std::vector<AreaPolygon>& polygons);

// The box to lay the grid over for an area: the polygons' bounding box
// grown by `margin_km` on every side, as track_box grows a track's.
GeoRect area_box(std::span<const AreaPolygon> polygons, double margin_km);

// Whether the point lies inside the area: inside a polygon's outer ring
// and in none of its holes (inside an odd number of its rings).  A point
// on a ring may count either way.
bool area_holds(std::span<const AreaPolygon> polygons, GeoPoint p);

// Whether the rectangle meets the area grown by `margin_km`: a ring comes
// within the margin of it (footprint_segment_km of an edge; at 0, an edge
// crosses or touches it, which a polygon inside the rectangle does too),
// or, no edge meeting it, it lies inside the area.  Asks every edge: what
// AreaIndex answers the same as, quicker.
bool footprint_meets_area(const GeoRect& footprint,
                          std::span<const AreaPolygon> polygons,
                          double margin_km);

// An area with its margin: answers footprint_meets_area for tile after
// tile, built once: an index of the rings' edges over a coarse grid lets
// each question look only at the edges near the tile, and along its row.
class AreaIndex {
 public:
  // `margin_km` is finite and not negative; the corners lie within the
  // range of latitude, their longitudes in -180..180 or continuous
  // (lay_on_continuous_longitudes).
  AreaIndex(std::span<const AreaPolygon> polygons, double margin_km);

  bool meets(const GeoRect& footprint) const;

 private:
  bool holds(GeoPoint p) const;

  double margin_km_;
  SegmentIndex edges_;
  std::vector<std::uint32_t> polygon_of_edge_;
};

}  // namespace tilegrab
