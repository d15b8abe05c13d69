// Points in degrees and distances in km between them and a rectangle,
// measured in a plane laid around the rectangle; the box of a set of
// points grown by a width in km.  What the corridor along a track, the
// area inside an outline and their segment index all measure with.
// Pure geography: numbers in, values out.
#pragma once

#include <span>

#include "geo/footprint.h"
#include "geo/geo_point.h"

namespace tilegrab {

// Kilometres per degree of latitude, and per degree of longitude at the
// equator; a degree of longitude at latitude phi is this times cos(phi).
inline constexpr double kKmPerDegree = 111.52653920243766;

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
GeoRect track_box(std::span<const GeoPoint> track, double width_km);

// Distance in km from the rectangle to the straight segment from `a` to
// `b` (a point when a == b), 0 when they meet.  Measured in a plane around
// the rectangle's centre latitude: x = lon * kKmPerDegree * |cos(centre)|,
// y = lat * kKmPerDegree.
double footprint_segment_km(const GeoRect& footprint, GeoPoint a, GeoPoint b);

}  // namespace tilegrab
