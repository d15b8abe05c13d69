// A bucket index of straight segments between points in degrees: which
// segments come near a rectangle, and which cross the parallel of a point
// on one side of it.  What the corridor along a track and the area inside
// an outline are quick with.  Pure geography: numbers in, values out.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geo/footprint.h"
#include "geo/local_plane.h"

namespace tilegrab {

// A segment from a to b (a point when a == b), in degrees.
struct GeoSegment {
  GeoPoint a;
  GeoPoint b;
};

class SegmentIndex {
 public:
  // The segments lie within the ranges of latitude and longitude.
  explicit SegmentIndex(std::span<const GeoSegment> segments);

  const std::vector<GeoSegment>& segments() const { return segments_; }

  // True when test(i) holds for the index i of a segment that may come
  // within `reach_km` of the rectangle, measured as footprint_segment_km
  // measures; every such segment is offered (some farther ones too, some
  // more than once) until one passes.
  template <class Test>
  bool any_near(const GeoRect& rect, double reach_km, Test test) const;

  // Calls visit(i) once for each segment i that crosses the parallel of p
  // east of p (east true) or west of it: one of its ends lies north of
  // p.lat and the other not, and the parallel meets it at a longitude
  // beyond p.lon.  Within one closed ring the two sides hold the same
  // number of crossings, odd or even, unless p lies on the ring.  Looks
  // at the cells on the chosen side of p in its row only.
  template <class Visit>
  void crossings(GeoPoint p, bool east, Visit visit) const;

  // True when the cells east of p in its row are fewer than those west.
  bool east_is_shorter(GeoPoint p) const;

 private:
  struct Cells {
    int first_u;
    int last_u;
    int first_v;
    int last_v;
  };
  double to_u(double lon) const { return (lon - lon0_) * u_per_degree_; }
  double to_v(double lat) const { return (lat - lat0_) * v_per_degree_; }
  Cells cells_of(double min_u, double max_u, double min_v, double max_v) const;
  Cells near_cells(const GeoRect& rect, double reach_km) const;
  int column_of(double lon) const;
  void index_segments(bool fill);
  // The segment's longitude where it meets the parallel at lat, when it
  // crosses it (one end north of lat, the other not).
  static bool crossing(const GeoSegment& s, double lat, double& lon);

  template <class Visit>
  void each_in(std::size_t cell, Visit visit) const {
    for (std::size_t e = cell_start_[cell]; e < cell_start_[cell + 1]; ++e)
      visit(cell_segments_[e]);
  }

  std::vector<GeoSegment> segments_;
  // Cell (u, v) of size cell_km in a plane around the segments' mean
  // latitude lists the segments that pass through it.
  double lat0_ = 0;
  double lon0_ = 0;
  double u_per_degree_ = 1;
  double v_per_degree_ = 1;
  int columns_ = 1;
  int rows_ = 1;
  std::vector<std::uint32_t> cell_start_;
  std::vector<std::uint32_t> cell_segments_;
};

template <class Test>
bool SegmentIndex::any_near(const GeoRect& rect, double reach_km,
                            Test test) const {
  if (segments_.empty()) return false;
  Cells c = near_cells(rect, reach_km);
  for (int v = c.first_v; v <= c.last_v; ++v) {
    for (int u = c.first_u; u <= c.last_u; ++u) {
      std::size_t cell = static_cast<std::size_t>(v) * columns_ + u;
      for (std::size_t e = cell_start_[cell]; e < cell_start_[cell + 1]; ++e)
        if (test(static_cast<std::size_t>(cell_segments_[e]))) return true;
    }
  }
  return false;
}

template <class Visit>
void SegmentIndex::crossings(GeoPoint p, bool east, Visit visit) const {
  // North or south of every segment, the parallel meets none.
  double v = to_v(p.lat);
  if (segments_.empty() || !(v >= 0 && v < rows_)) return;
  std::size_t row = static_cast<std::size_t>(v) * columns_;
  int start = column_of(p.lon);
  int from = east ? start : 0;
  int to = east ? columns_ - 1 : start;
  for (int k = from; k <= to; ++k) {
    each_in(row + k, [&](std::uint32_t i) {
      double lon = 0;
      if (!crossing(segments_[i], p.lat, lon)) return;
      if (east ? !(lon > p.lon) : !(lon < p.lon)) return;
      // A segment listed in several cells of the row counts in the one
      // where it crosses.
      if (column_of(lon) == k) visit(static_cast<std::size_t>(i));
    });
  }
}

}  // namespace tilegrab
