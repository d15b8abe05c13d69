#include "geo/local_plane.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geo/segment_clip.h"

namespace tilegrab {

namespace {

double cos_degrees(double degrees) {
  return std::fabs(std::cos(degrees * std::numbers::pi / 180));
}

double hypot_plane(PlanePoint p) { return std::hypot(p.x, p.y); }

// Distance from p to the axis-parallel rectangle [x0, x1] x [y0, y1].
double point_rect(PlanePoint p, double x0, double x1, double y0, double y1) {
  return hypot_plane({std::max({x0 - p.x, 0.0, p.x - x1}),
                      std::max({y0 - p.y, 0.0, p.y - y1})});
}

double point_segment(PlanePoint p, PlanePoint a, PlanePoint b) {
  PlanePoint ab{b.x - a.x, b.y - a.y};
  double length2 = ab.x * ab.x + ab.y * ab.y;
  double t = 0;
  if (length2 > 0)
    t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length2, 0.0,
                   1.0);
  return hypot_plane({a.x + t * ab.x - p.x, a.y + t * ab.y - p.y});
}

}  // namespace

GeoRect track_box(std::span<const GeoPoint> track, double width_km) {
  if (track.empty()) return {0, 0, 0, 0};
  GeoRect box{track[0].lat, track[0].lat, track[0].lon, track[0].lon};
  for (const GeoPoint& p : track) {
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

double footprint_segment_km(const GeoRect& footprint, GeoPoint a, GeoPoint b) {
  // Centred on the rectangle, so that the coordinates stay small.
  double lat_c = (footprint.south + footprint.north) / 2;
  double lon_c = (footprint.west + footprint.east) / 2;
  double x_per_degree = kKmPerDegree * cos_degrees(lat_c);
  auto plane = [&](GeoPoint p) {
    return PlanePoint{(p.lon - lon_c) * x_per_degree,
                      (p.lat - lat_c) * kKmPerDegree};
  };
  double x0 = (footprint.west - lon_c) * x_per_degree;
  double x1 = (footprint.east - lon_c) * x_per_degree;
  double y0 = (footprint.south - lat_c) * kKmPerDegree;
  double y1 = (footprint.north - lat_c) * kKmPerDegree;
  PlanePoint pa = plane(a);
  PlanePoint pb = plane(b);
  SegmentStretch inside;
  if (clip_segment(pa, pb, {x0, x1, y0, y1}, inside)) return 0;
  // Apart, the nearest two points are an end of the segment and a point of
  // the rectangle, or a corner of the rectangle and a point of the segment.
  return std::min(
      {point_rect(pa, x0, x1, y0, y1), point_rect(pb, x0, x1, y0, y1),
       point_segment({x0, y0}, pa, pb), point_segment({x0, y1}, pa, pb),
       point_segment({x1, y0}, pa, pb), point_segment({x1, y1}, pa, pb)});
}

}  // namespace tilegrab
