#include "geo/polygon_area.h"

#include <algorithm>
#include <cmath>

namespace tilegrab {

namespace {

// Calls visit(a, b, polygon) for every edge of every ring.
template <class Visit>
void each_edge(std::span<const AreaPolygon> polygons, Visit visit) {
  for (std::size_t k = 0; k < polygons.size(); ++k) {
    for (const std::vector<GeoPoint>& ring : polygons[k].rings) {
      for (std::size_t i = 0; i < ring.size(); ++i)
        visit(ring[i], ring[(i + 1) % ring.size()], k);
    }
  }
}

bool crosses_east(GeoPoint a, GeoPoint b, GeoPoint p) {
  if ((a.lat > p.lat) == (b.lat > p.lat)) return false;
  return a.lon + (p.lat - a.lat) * (b.lon - a.lon) / (b.lat - a.lat) > p.lon;
}

GeoPoint centre_of(const GeoRect& r) {
  return {(r.south + r.north) / 2, (r.west + r.east) / 2};
}

std::vector<GeoSegment> edges_of(std::span<const AreaPolygon> polygons) {
  std::vector<GeoSegment> edges;
  each_edge(polygons, [&](GeoPoint a, GeoPoint b, std::size_t) {
    edges.push_back({a, b});
  });
  return edges;
}

// The whole turns an edge adds, taken the short way: -1, 0 or 1.  A step
// of exactly a turn joins the two sides of 180 degrees, the long way.
int turns_of_step(double from, double to) {
  double step = to - from;
  if (step > 180 && step < 360) return -1;
  if (step < -180 && step > -360) return 1;
  return 0;
}

// Whether the ring's steps add up to none (else it winds around a pole);
// `moved` becomes true when a corner is to move.
bool ring_closes(const std::vector<GeoPoint>& ring, bool& moved) {
  if (ring.empty()) return true;
  int turns = 0;
  for (std::size_t i = 1; i < ring.size(); ++i) {
    turns += turns_of_step(ring[i - 1].lon, ring[i].lon);
    moved = moved || turns != 0;
  }
  return turns + turns_of_step(ring.back().lon, ring.front().lon) == 0;
}

// The ring on continuous longitudes, its first corner as it is.
void lay_ring(std::vector<GeoPoint>& ring) {
  int turns = 0;
  double before = ring.empty() ? 0 : ring.front().lon;
  for (std::size_t i = 1; i < ring.size(); ++i) {
    double lon = ring[i].lon;
    turns += turns_of_step(before, lon);
    before = lon;
    ring[i].lon = lon + 360.0 * turns;
  }
}

// The hole moved by whole turns so that its first corner lies within the
// outer ring's longitudes, or as near their middle as a turn brings it.
void beside_outer(std::vector<GeoPoint>& hole,
                  const std::vector<GeoPoint>& outer) {
  if (hole.empty() || outer.empty()) return;
  auto [west, east] =
      std::minmax_element(outer.begin(), outer.end(),
                          [](GeoPoint a, GeoPoint b) { return a.lon < b.lon; });
  double first = hole.front().lon;
  if (first >= west->lon && first <= east->lon) return;
  double shift =
      360.0 * std::round(((west->lon + east->lon) / 2 - first) / 360.0);
  for (GeoPoint& p : hole) p.lon += shift;
}

void lay_polygon(AreaPolygon& polygon) {
  bool moved = false;
  for (const std::vector<GeoPoint>& ring : polygon.rings) {
    if (!ring_closes(ring, moved)) return;
  }
  if (!moved) return;
  for (std::vector<GeoPoint>& ring : polygon.rings) lay_ring(ring);
  for (std::size_t i = 1; i < polygon.rings.size(); ++i)
    beside_outer(polygon.rings[i], polygon.rings[0]);
}

}  // namespace

void lay_on_continuous_longitudes(std::vector<AreaPolygon>& polygons) {
  for (AreaPolygon& p : polygons) lay_polygon(p);
}

GeoRect area_box(std::span<const AreaPolygon> polygons, double margin_km) {
  std::vector<GeoPoint> corners;
  for (const AreaPolygon& p : polygons) {
    for (const std::vector<GeoPoint>& ring : p.rings)
      corners.insert(corners.end(), ring.begin(), ring.end());
  }
  return track_box(corners, margin_km);
}

bool area_holds(std::span<const AreaPolygon> polygons, GeoPoint p) {
  for (const AreaPolygon& polygon : polygons) {
    bool inside = false;
    for (const std::vector<GeoPoint>& ring : polygon.rings) {
      for (std::size_t i = 0; i < ring.size(); ++i)
        inside ^= crosses_east(ring[i], ring[(i + 1) % ring.size()], p);
    }
    if (inside) return true;
  }
  return false;
}

bool footprint_meets_area(const GeoRect& footprint,
                          std::span<const AreaPolygon> polygons,
                          double margin_km) {
  bool near = false;
  each_edge(polygons, [&](GeoPoint a, GeoPoint b, std::size_t) {
    near = near || footprint_segment_km(footprint, a, b) <= margin_km;
  });
  // No edge meets the rectangle: it lies wholly inside the area or wholly
  // outside, as its centre does.
  return near || area_holds(polygons, centre_of(footprint));
}

AreaIndex::AreaIndex(std::span<const AreaPolygon> polygons, double margin_km)
    : margin_km_(margin_km), edges_(edges_of(polygons)) {
  each_edge(polygons, [&](GeoPoint, GeoPoint, std::size_t k) {
    polygon_of_edge_.push_back(static_cast<std::uint32_t>(k));
  });
}

bool AreaIndex::meets(const GeoRect& footprint) const {
  const std::vector<GeoSegment>& edges = edges_.segments();
  if (edges_.any_near(footprint, margin_km_, [&](std::size_t i) {
        return footprint_segment_km(footprint, edges[i].a, edges[i].b) <=
               margin_km_;
      }))
    return true;
  return holds(centre_of(footprint));
}

bool AreaIndex::holds(GeoPoint p) const {
  // The polygons whose rings the parallel crosses an odd number of times
  // on one side of p hold it; the shorter side is looked at.
  std::vector<std::uint32_t> crossed;
  edges_.crossings(p, edges_.east_is_shorter(p), [&](std::size_t i) {
    crossed.push_back(polygon_of_edge_[i]);
  });
  std::sort(crossed.begin(), crossed.end());
  for (std::size_t i = 0; i < crossed.size();) {
    std::size_t same = i;
    while (same < crossed.size() && crossed[same] == crossed[i]) ++same;
    if ((same - i) % 2 == 1) return true;
    i = same;
  }
  return false;
}

}  // namespace tilegrab
