// Maps along a track: the box a grid is laid over, and whether the ground
// a tile of that grid shows (geo/footprint.h) lies within a given width of
// the track.
// Pure geography: numbers in, values out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geo/footprint.h"

namespace tilegrab {

// Kilometres per degree of latitude, and per degree of longitude at the
// equator; a degree of longitude at latitude phi is this times cos(phi).
inline constexpr double kKmPerDegree = 111.52653920243766;

// A point of a track, in degrees.
struct TrackPoint {
  double lat;
  double lon;
};

// The track with each point's longitude moved by whole turns so that it
// lies within 180 degrees of the point before it: a track that crosses
// 180 degrees goes on beyond it instead of jumping back around the earth.
// The first point stays as it is.
std::vector<TrackPoint> continuous_longitudes(
    std::span<const TrackPoint> track);

// The box to lay the grid over for a track: the points' bounding box grown
// by `width_km` on every side, so that even a single point gets the tiles
// around it.  The width becomes degrees of latitude at kKmPerDegree, and
// degrees of longitude at the grown box's latitude farthest from the
// equator, where a degree of longitude is shortest: so at every latitude
// of the box it reaches `width_km` or more east and west of the track, as
// footprint_segment_km measures.  The latitudes stop at the poles, and the
// growth in longitude where the box spans the whole earth (360 degrees),
// so a box that reaches a pole stays finite and holds each longitude once;
// longitudes are not wrapped.  An empty track gives an empty box at 0, 0.
// `width_km` is finite and not negative; the latitudes lie within -90..90
// and the longitudes are finite (continuous_longitudes may take them
// beyond 180 degrees).
GeoRect track_box(std::span<const TrackPoint> track, double width_km);

// The north border to lay the grid with so that its rows, starting at the
// box's south border `lat_step` apart, show the ground up to `north` with
// tiles `footprint_height` tall.  The grid lays no row at or beyond its
// north border, so its last row can lie up to a step south of it, and such
// a row shows only half a tile north of its centre: the border moves north
// by the step less that half (when the step is the longer).
double covering_north(double north, double lat_step, double footprint_height);

// Distance in km from the rectangle to the straight segment from `a` to
// `b` (a point when a == b), 0 when they meet.  Measured in a plane around
// the rectangle's centre latitude: x = lon * kKmPerDegree * |cos(centre)|,
// y = lat * kKmPerDegree.
double footprint_segment_km(const GeoRect& footprint, TrackPoint a,
                            TrackPoint b);

// A track with its width: answers, for tile after tile, whether the
// tile's ground comes within the width of the track, its points joined in
// order by straight segments (a single point stands alone).  Built once
// per track: an index of the segments over a coarse grid lets each
// question look only at the segments near the tile.
class Corridor {
 public:
  // `width_km` is finite and not negative; the points as track_box takes
  // them.
  Corridor(std::span<const TrackPoint> track, double width_km);

  // True when footprint_segment_km is at most the width for a segment of
  // the track.  Always false for an empty track.
  bool near(const GeoRect& footprint) const;

 private:
  struct Cells {
    int first_u;
    int last_u;
    int first_v;
    int last_v;
  };
  double to_u(double lon) const;
  double to_v(double lat) const;
  void index_segments(bool fill);
  Cells cells_of(double min_u, double max_u, double min_v, double max_v) const;

  std::vector<TrackPoint> points_;
  double width_km_;
  // The index: cell (u, v) of size cell_km_ in a plane around the track's
  // mean latitude lists the segments that pass through it.
  double lat0_ = 0;
  double lon0_ = 0;
  double u_per_degree_ = 1;
  double v_per_degree_ = 1;
  int columns_ = 1;
  int rows_ = 1;
  std::vector<std::uint32_t> cell_start_;
  std::vector<std::uint32_t> cell_segments_;
};

}  // namespace tilegrab
