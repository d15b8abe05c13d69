#include "geo/scale.h"

#include <gtest/gtest.h>

#include <climits>

namespace tilegrab {
namespace {

TEST(SnapScale, SnapsToTheNearestTableEntry) {
  const struct {
    int requested;
    int snapped;
  } cases[] = {
      {3000000, 3000000},
      {300000, 300000},
      {400000, 300000},  // equally near 500000: the smaller stays
      {1250, 1000},
      {1750, 1500},
      {299999, 300000},
      {300001, 300000},
      {0, 1000},
      {-5, 1000},
      {INT_MIN, 1000},
      {1037499999, 75000000},
      {1037500000, 2000000000},  // as near the start value as 75000000
      {INT_MAX, 2000000000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(snap_scale(c.requested), c.snapped) << c.requested;
}

TEST(SnapScale, EveryEntrySnapsToItself) {
  for (int scale : kMapScales) EXPECT_EQ(snap_scale(scale), scale);
  EXPECT_EQ(kMapScales[0], 1000);
  EXPECT_EQ(kMapScales[29], 75000000);
}

TEST(NearestZoomLevel, NearestToTheScaleOverTheFactor) {
  const int levels[] = {1, 3, 6, 12};
  const struct {
    int snapped;
    int zoom;
  } cases[] = {
      {0, 1},
      {10 * 7, 6},  // 7 lies between 6 and 12, nearer 6
      {10 * 9, 6},  // equally near 6 and 12: the smaller stays
      {10 * 10, 12},
      {10 * 1000, 12},
      {-10 * 2000000, 1},  // none within 999999 of it: the first entry
  };
  for (const auto& c : cases)
    EXPECT_EQ(nearest_zoom_level(c.snapped, levels, 10), c.zoom) << c.snapped;
}

}  // namespace
}  // namespace tilegrab
