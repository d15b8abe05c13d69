/*
 * Checks the clipping of segments against the unit square and the point at a given parameter. The
 * stretches run along the segment's own direction, so reversing a segment keeps t0 below t1.
 */
#include "geo/segment_clip.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

struct ClipCase {
  const char* what;
  PlanePoint a, b;
  bool meets;
  double t0, t1;  // the stretch inside, when it meets
};

// The unit square [0, 1] x [0, 1], edges included.
TEST(ClipSegment, StretchInsideTheRectangle) {
  const PlaneRect square{0, 1, 0, 1};
  // Touching counts: from {-1, 1} to {1, -1} both limits come to 0.5, and only t0 > t1 is a miss.
  // Past the corner, the west edge gives t0 = 2/3 and the top t1 = 1/3, so nothing is left.
  const ClipCase cases[] = {
      {"wholly inside", {0.25, 0.25}, {0.75, 0.5}, true, 0, 1},
      {"across, west to east", {-1, 0.5}, {2, 0.5}, true, 1.0 / 3, 2.0 / 3},
      {"across, east to west", {2, 0.5}, {-1, 0.5}, true, 1.0 / 3, 2.0 / 3},
      {"in from below", {0.5, -1}, {0.5, 0.5}, true, 2.0 / 3, 1},
      {"out through the top", {0.5, 0.5}, {0.5, 3}, true, 0, 0.2},
      {"diagonal through corners", {-1, -1}, {2, 2}, true, 1.0 / 3, 2.0 / 3},
      {"along the west edge", {0, -1}, {0, 2}, true, 1.0 / 3, 2.0 / 3},
      {"touching a corner", {-1, 1}, {1, -1}, true, 0.5, 0.5},
      {"a point inside", {0.5, 0.5}, {0.5, 0.5}, true, 0, 1},
      {"a point outside", {1.5, 0.5}, {1.5, 0.5}, false, 0, 0},
      {"parallel, beside it", {1.5, -1}, {1.5, 2}, false, 0, 0},
      {"short of it", {-3, 0.5}, {-1, 0.5}, false, 0, 0},
      {"past a corner", {-1, 0.5}, {0.5, 2}, false, 0, 0},
      {"beyond it", {2, 0.5}, {3, 0.5}, false, 0, 0},
  };
  for (const ClipCase& c : cases) {
    // Starts from values no case expects; the default stretch of 0 to 1 would pass for "wholly
    // inside" even if nothing were written.
    SegmentStretch inside{-7, -7};
    EXPECT_EQ(clip_segment(c.a, c.b, square, inside), c.meets) << c.what;
    // On a miss clip_segment leaves the stretch unset.
    if (!c.meets) continue;
    EXPECT_DOUBLE_EQ(inside.t0, c.t0) << c.what;
    EXPECT_DOUBLE_EQ(inside.t1, c.t1) << c.what;
  }
}

TEST(ClipSegment, PointAlongTheSegment) {
  const PlanePoint a{-1, 4};
  const PlanePoint b{3, 0};
  const struct {
    double t;
    PlanePoint at;
  } cases[] = {{0, {-1, 4}}, {1, {3, 0}}, {0.25, {0, 3}}, {0.5, {1, 2}}};
  for (const auto& c : cases) {
    PlanePoint p = point_along(a, b, c.t);
    EXPECT_DOUBLE_EQ(p.x, c.at.x) << c.t;
    EXPECT_DOUBLE_EQ(p.y, c.at.y) << c.t;
  }
}

}  // namespace
}  // namespace tilegrab
