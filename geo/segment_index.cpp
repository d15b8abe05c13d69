#include "geo/segment_index.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tilegrab {

namespace {

// Cells of the index, at most about three times this many.
constexpr std::size_t kMaxCells = std::size_t{1} << 20;
// The index lists about 8 entries per segment plus this at most: segments
// that cross the box again and again get coarser cells instead of a list
// that grows with the square of their number.
constexpr double kSpareEntries = 4096;
// Slack for rounding, in km and in cells: the index may offer a segment
// too many, never one too few.
constexpr double kSlackKm = 1e-6;
constexpr double kSlackCells = 1e-9;

double cos_degrees(double degrees) {
  return std::fabs(std::cos(degrees * std::numbers::pi / 180));
}

}  // namespace

SegmentIndex::SegmentIndex(std::span<const GeoSegment> segments)
    : segments_(segments.begin(), segments.end()) {
  if (segments_.empty()) return;
  std::vector<GeoPoint> ends;
  ends.reserve(2 * segments_.size());
  for (const GeoSegment& s : segments_) {
    ends.push_back(s.a);
    ends.push_back(s.b);
  }
  GeoRect box = track_box(ends, 0);
  lat0_ = box.south;
  lon0_ = box.west;
  // Cells square in km around the mean latitude; their shape only makes
  // the index better or worse, never its answers.
  double x_per_degree =
      kKmPerDegree * std::max(cos_degrees((box.south + box.north) / 2), 0.01);
  double width = (box.east - box.west) * x_per_degree;
  double height = (box.north - box.south) * kKmPerDegree;
  double length = 0;  // in km, the longer side of each segment's box
  for (const GeoSegment& s : segments_) {
    length += std::max(std::fabs(s.b.lon - s.a.lon) * x_per_degree,
                       std::fabs(s.b.lat - s.a.lat) * kKmPerDegree);
  }
  double count = static_cast<double>(segments_.size());
  double cells = std::min(count, static_cast<double>(kMaxCells));
  double cell_km = std::max({std::sqrt(width * height / cells),
                             std::max(width, height) / cells,
                             4 * length / (4 * count + kSpareEntries)});
  if (!(cell_km > 0) || !std::isfinite(cell_km)) cell_km = 1;
  u_per_degree_ = x_per_degree / cell_km;
  v_per_degree_ = kKmPerDegree / cell_km;
  columns_ = static_cast<int>(std::min(width / cell_km, cells)) + 1;
  rows_ = static_cast<int>(std::min(height / cell_km, cells)) + 1;
  index_segments(false);
  index_segments(true);
}

bool SegmentIndex::east_is_shorter(GeoPoint p) const {
  return column_of(p.lon) * 2 >= columns_ - 1;
}

SegmentIndex::Cells SegmentIndex::cells_of(double min_u, double max_u,
                                           double min_v, double max_v) const {
  // Outside the index on any side (or not a number): no cell at all.
  if (!(max_u >= 0 && min_u < columns_ && max_v >= 0 && min_v < rows_))
    return {0, -1, 0, -1};
  auto first = [](double x) { return x > 0 ? static_cast<int>(x) : 0; };
  auto last = [](double x, int n) {
    return x < n - 1 ? static_cast<int>(x) : n - 1;
  };
  return {first(min_u), last(max_u, columns_), first(min_v),
          last(max_v, rows_)};
}

SegmentIndex::Cells SegmentIndex::near_cells(const GeoRect& rect,
                                             double reach_km) const {
  // Every point within the reach of the rectangle lies within it in
  // latitude and in longitude (at the rectangle's centre latitude, where
  // the distance is measured); so does the nearest point of every segment
  // that comes within the reach.
  double reach = reach_km + kSlackKm;
  double lat_reach = reach / kKmPerDegree;
  double lon_reach =
      reach / (kKmPerDegree * cos_degrees((rect.south + rect.north) / 2));
  return cells_of(to_u(rect.west - lon_reach), to_u(rect.east + lon_reach),
                  to_v(rect.south - lat_reach), to_v(rect.north + lat_reach));
}

int SegmentIndex::column_of(double lon) const {
  double u = to_u(lon);
  if (!(u > 0)) return 0;
  return u < columns_ - 1 ? static_cast<int>(u) : columns_ - 1;
}

bool SegmentIndex::crossing(const GeoSegment& s, double lat, double& lon) {
  if ((s.a.lat > lat) == (s.b.lat > lat)) return false;
  lon = s.a.lon + (lat - s.a.lat) * (s.b.lon - s.a.lon) / (s.b.lat - s.a.lat);
  return true;
}

// Lists each segment in the cells it passes through, in two passes: the
// first (fill false) counts the cells' entries, the second writes them.
// A segment is cut into pieces of at most a cell each, and each piece is
// listed in the cells of its bounding box.
void SegmentIndex::index_segments(bool fill) {
  std::size_t cell_count = static_cast<std::size_t>(columns_) * rows_;
  std::vector<std::uint32_t> last(cell_count,
                                  std::numeric_limits<std::uint32_t>::max());
  std::vector<std::size_t> next;
  if (fill) {
    next.assign(cell_start_.begin(), cell_start_.end() - 1);
    cell_segments_.resize(cell_start_.back());
  } else {
    cell_start_.assign(cell_count + 1, 0);
  }
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    auto id = static_cast<std::uint32_t>(i);
    const GeoSegment& s = segments_[i];
    double au = to_u(s.a.lon), av = to_v(s.a.lat);
    double du = to_u(s.b.lon) - au, dv = to_v(s.b.lat) - av;
    double cells_long = std::ceil(std::max(std::fabs(du), std::fabs(dv)));
    int pieces = static_cast<int>(
        std::clamp(cells_long, 1.0, static_cast<double>(columns_ + rows_)));
    for (int k = 0; k < pieces; ++k) {
      double t0 = static_cast<double>(k) / pieces;
      double t1 = static_cast<double>(k + 1) / pieces;
      double u0 = au + du * t0, u1 = au + du * t1;
      double v0 = av + dv * t0, v1 = av + dv * t1;
      Cells c = cells_of(
          std::min(u0, u1) - kSlackCells, std::max(u0, u1) + kSlackCells,
          std::min(v0, v1) - kSlackCells, std::max(v0, v1) + kSlackCells);
      for (int v = c.first_v; v <= c.last_v; ++v) {
        for (int u = c.first_u; u <= c.last_u; ++u) {
          std::size_t cell = static_cast<std::size_t>(v) * columns_ + u;
          if (last[cell] == id) continue;
          last[cell] = id;
          if (fill)
            cell_segments_[next[cell]++] = id;
          else
            ++cell_start_[cell + 1];
        }
      }
    }
  }
  if (!fill) {
    for (std::size_t cell = 0; cell < cell_count; ++cell)
      cell_start_[cell + 1] += cell_start_[cell];
  }
}

}  // namespace tilegrab
