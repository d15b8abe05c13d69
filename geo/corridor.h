// Maps along a track: where the grid laid over its box (track_box, in
// geo/local_plane.h) ends, and whether the ground a tile of that grid
// shows (geo/footprint.h) lies within a given width of the track.
// Pure geography: numbers in, values out.
#pragma once

#include <span>
#include <vector>

#include "geo/footprint.h"
#include "geo/local_plane.h"
#include "geo/segment_index.h"

namespace tilegrab {

// The track with each point's longitude moved by whole turns so that it
// lies within 180 degrees of the point before it: a track that crosses
// 180 degrees goes on beyond it instead of jumping back around the earth.
// The first point stays as it is.
std::vector<GeoPoint> continuous_longitudes(std::span<const GeoPoint> track);

// The north border to lay the grid with so that its rows, starting at the
// box's south border `lat_step` apart, show the ground up to `north` with
// tiles `footprint_height` tall.  The grid lays no row at or beyond its
// north border, so its last row can lie up to a step south of it, and such
// a row shows only half a tile north of its centre: the border moves north
// by the step less that half (when the step is the longer).
double covering_north(double north, double lat_step, double footprint_height);

// A track with its width: answers, for tile after tile, whether the
// tile's ground comes within the width of the track, its points joined in
// order by straight segments (a single point stands alone).  Built once
// per track: an index of the segments over a coarse grid
// (geo/segment_index.h) lets each question look only at the segments near
// the tile.
class Corridor {
 public:
  // `width_km` is finite and not negative; the points as track_box takes
  // them.
  Corridor(std::span<const GeoPoint> track, double width_km);

  // True when footprint_segment_km is at most the width for a segment of
  // the track.  Always false for an empty track.
  bool near(const GeoRect& footprint) const;

 private:
  double width_km_;
  // The track's segments, each point joined to the next (a single point
  // stands alone as a segment from it to itself).
  SegmentIndex index_;
};

}  // namespace tilegrab
