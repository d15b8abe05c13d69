#include "geo/segment_clip.h"

#include <algorithm>

namespace tilegrab {

bool clip_segment(PlanePoint a, PlanePoint b, const PlaneRect& rect,
                  SegmentStretch& inside) {
  // What is left of the segment after cutting off, edge by edge, the part
  // outside each one.
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - rect.x0, rect.x1 - a.x, a.y - rect.y0,
                       rect.y1 - a.y};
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
  inside = {t0, t1};
  return true;
}

PlanePoint point_along(PlanePoint a, PlanePoint b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

}  // namespace tilegrab
