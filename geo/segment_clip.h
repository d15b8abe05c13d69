// The part of a straight segment inside an axis-parallel rectangle of a
// plane (Liang and Barsky's way): whether a track's segment meets a
// tile's ground, and what of an outline's segment the overview draws.
// Pure geometry: numbers in, values out.
#pragma once

namespace tilegrab {

// A point of a plane.
struct PlanePoint {
  double x = 0;
  double y = 0;
};

// The rectangle [x0, x1] x [y0, y1] of a plane, edges included.
struct PlaneRect {
  double x0 = 0;
  double x1 = 0;
  double y0 = 0;
  double y1 = 0;
};

// The stretch [t0, t1] of the segment a + t (b - a), 0 <= t <= 1, that
// lies inside `rect`.
struct SegmentStretch {
  double t0 = 0;
  double t1 = 1;
};

// Whether the segment from `a` to `b` (a point when a == b) meets `rect`;
// when it does, `inside` is the stretch of it within the rectangle.
bool clip_segment(PlanePoint a, PlanePoint b, const PlaneRect& rect,
                  SegmentStretch& inside);

// The point a + t (b - a).
PlanePoint point_along(PlanePoint a, PlanePoint b, double t);

}  // namespace tilegrab
