#include "geo/corridor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tilegrab {

namespace {

// Cells of the segment index, at most about three times this many.
constexpr std::size_t kMaxCells = std::size_t{1} << 20;
// The index lists about 8 segments per track point plus this at most: a
// track that crosses its own box again and again gets coarser cells
// instead of a list that grows with the square of its points.
constexpr double kSpareEntries = 4096;
// Slack for rounding, in km and in cells: the index may offer a segment
// too many, never one too few.
constexpr double kSlackKm = 1e-6;
constexpr double kSlackCells = 1e-9;

double cos_degrees(double degrees) {
  return std::fabs(std::cos(degrees * std::numbers::pi / 180));
}

struct Plane {
  double x;
  double y;
};

double hypot_plane(Plane p) { return std::hypot(p.x, p.y); }

// Distance from p to the axis-parallel rectangle [x0, x1] x [y0, y1].
double point_rect(Plane p, double x0, double x1, double y0, double y1) {
  return hypot_plane({std::max({x0 - p.x, 0.0, p.x - x1}),
                      std::max({y0 - p.y, 0.0, p.y - y1})});
}

double point_segment(Plane p, Plane a, Plane b) {
  Plane ab{b.x - a.x, b.y - a.y};
  double length2 = ab.x * ab.x + ab.y * ab.y;
  double t = 0;
  if (length2 > 0)
    t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2, 0.0,
                   1.0);
  return hypot_plane({a.x + t * ab.x - p.x, a.y + t * ab.y - p.y});
}

// Whether the segment from a to b meets the rectangle: what is left of it
// after cutting off, side by side, the part outside each edge.
bool segment_meets_rect(Plane a, Plane b, double x0, double x1, double y0,
                        double y1) {
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  double t0 = 0;
  double t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

std::size_t segment_count(std::size_t points) {
  return points > 1 ? points - 1 : points;
}

}  // namespace

std::vector<TrackPoint> continuous_longitudes(
    std::span<const TrackPoint> track) {
  std::vector<TrackPoint> points(track.begin(), track.end());
  for (std::size_t i = 1; i < points.size(); ++i) {
    double step = points[i].lon - points[i - 1].lon;
    points[i].lon -= 360.0 * std::round(step / 360.0);
  }
  return points;
}

GeoRect track_box(std::span<const TrackPoint> track, double width_km) {
  if (track.empty()) return {0, 0, 0, 0};
  GeoRect box{track[0].lat, track[0].lat, track[0].lon, track[0].lon};
  for (const TrackPoint& p : track) {
    box.south = std::min(box.south, p.lat);
    box.north = std::max(box.north, p.lat);
    box.west = std::min(box.west, p.lon);
    box.east = std::max(box.east, p.lon);
  }
  double lat_growth = width_km / kKmPerDegree;
  box.south = std::max(box.south - lat_growth, -90.0);
  box.north = std::min(box.north + lat_growth, 90.0);
  double farthest = std::max(std::fabs(box.south), std::fabs(box.north));
  // Near a pole a degree of longitude shrinks to nothing; a box 360
  // degrees wide already reaches every longitude, and a wider one would
  // lay the same ground twice.
  double room = std::max((360.0 - (box.east - box.west)) / 2, 0.0);
  double lon_growth =
      std::min(width_km / (kKmPerDegree * cos_degrees(farthest)), room);
  box.west -= lon_growth;
  box.east += lon_growth;
  return box;
}

double covering_north(double north, double lat_step, double footprint_height) {
  return north + std::max(lat_step - footprint_height / 2, 0.0);
}

double footprint_segment_km(const GeoRect& footprint, TrackPoint a,
                            TrackPoint b) {
  // Centred on the rectangle, so that the coordinates stay small.
  double lat_c = (footprint.south + footprint.north) / 2;
  double lon_c = (footprint.west + footprint.east) / 2;
  double x_per_degree = kKmPerDegree * cos_degrees(lat_c);
  auto plane = [&](TrackPoint p) {
    return Plane{(p.lon - lon_c) * x_per_degree,
                 (p.lat - lat_c) * kKmPerDegree};
  };
  double x0 = (footprint.west - lon_c) * x_per_degree;
  double x1 = (footprint.east - lon_c) * x_per_degree;
  double y0 = (footprint.south - lat_c) * kKmPerDegree;
  double y1 = (footprint.north - lat_c) * kKmPerDegree;
  Plane pa = plane(a);
  Plane pb = plane(b);
  if (segment_meets_rect(pa, pb, x0, x1, y0, y1)) return 0;
  // Apart, the nearest two points are an end of the segment and a point of
  // the rectangle, or a corner of the rectangle and a point of the segment.
  return std::min(
      {point_rect(pa, x0, x1, y0, y1), point_rect(pb, x0, x1, y0, y1),
       point_segment({x0, y0}, pa, pb), point_segment({x0, y1}, pa, pb),
       point_segment({x1, y0}, pa, pb), point_segment({x1, y1}, pa, pb)});
}

Corridor::Corridor(std::span<const TrackPoint> track, double width_km)
    : points_(track.begin(), track.end()), width_km_(width_km) {
  if (points_.empty()) return;
  GeoRect box = track_box(points_, 0);
  lat0_ = box.south;
  lon0_ = box.west;
  // Cells square in km around the mean latitude; their shape only makes
  // the index better or worse, never its answers.
  double x_per_degree =
      kKmPerDegree * std::max(cos_degrees((box.south + box.north) / 2), 0.01);
  double width = (box.east - box.west) * x_per_degree;
  double height = (box.north - box.south) * kKmPerDegree;
  double length = 0;  // in km, the longer side of each segment's box
  for (std::size_t i = 1; i < points_.size(); ++i) {
    length +=
        std::max(std::fabs(points_[i].lon - points_[i - 1].lon) * x_per_degree,
                 std::fabs(points_[i].lat - points_[i - 1].lat) * kKmPerDegree);
  }
  double segments = static_cast<double>(segment_count(points_.size()));
  double cells = std::min(segments, static_cast<double>(kMaxCells));
  double cell_km = std::max({std::sqrt(width * height / cells),
                             std::max(width, height) / cells,
                             4 * length / (4 * segments + kSpareEntries)});
  if (!(cell_km > 0) || !std::isfinite(cell_km)) cell_km = 1;
  u_per_degree_ = x_per_degree / cell_km;
  v_per_degree_ = kKmPerDegree / cell_km;
  columns_ = static_cast<int>(std::min(width / cell_km, cells)) + 1;
  rows_ = static_cast<int>(std::min(height / cell_km, cells)) + 1;
  index_segments(false);
  index_segments(true);
}

double Corridor::to_u(double lon) const {
  return (lon - lon0_) * u_per_degree_;
}

double Corridor::to_v(double lat) const {
  return (lat - lat0_) * v_per_degree_;
}

Corridor::Cells Corridor::cells_of(double min_u, double max_u, double min_v,
                                   double max_v) const {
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

// Lists each segment in the cells it passes through, in two passes: the
// first (fill false) counts the cells' entries, the second writes them.
// A segment is cut into pieces of at most a cell each, and each piece is
// listed in the cells of its bounding box.
void Corridor::index_segments(bool fill) {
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
  std::size_t segments = segment_count(points_.size());
  for (std::size_t i = 0; i < segments; ++i) {
    auto id = static_cast<std::uint32_t>(i);
    const TrackPoint& a = points_[i];
    const TrackPoint& b = points_[std::min(i + 1, points_.size() - 1)];
    double au = to_u(a.lon), av = to_v(a.lat);
    double du = to_u(b.lon) - au, dv = to_v(b.lat) - av;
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

bool Corridor::near(const GeoRect& footprint) const {
  if (points_.empty()) return false;
  // Every point within the width of the rectangle lies within the width
  // in latitude and in longitude (at the rectangle's centre latitude,
  // where the distance is measured); so does the nearest point of every
  // segment that comes within the width.
  double reach = width_km_ + kSlackKm;
  double lat_reach = reach / kKmPerDegree;
  double lon_reach =
      reach /
      (kKmPerDegree * cos_degrees((footprint.south + footprint.north) / 2));
  Cells c = cells_of(
      to_u(footprint.west - lon_reach), to_u(footprint.east + lon_reach),
      to_v(footprint.south - lat_reach), to_v(footprint.north + lat_reach));
  for (int v = c.first_v; v <= c.last_v; ++v) {
    for (int u = c.first_u; u <= c.last_u; ++u) {
      std::size_t cell = static_cast<std::size_t>(v) * columns_ + u;
      for (std::size_t e = cell_start_[cell]; e < cell_start_[cell + 1]; ++e) {
        std::size_t i = cell_segments_[e];
        const TrackPoint& a = points_[i];
        const TrackPoint& b = points_[std::min(i + 1, points_.size() - 1)];
        if (footprint_segment_km(footprint, a, b) <= width_km_) return true;
      }
    }
  }
  return false;
}

}  // namespace tilegrab
