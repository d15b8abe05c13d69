#include "geo/scale.h"

#include <gtest/gtest.h>

#include <climits>

#include "editions/edition.h"

namespace tilegrab {
namespace {

TEST(GetScales, SnapsToTheNearestTableEntry) {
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
    EXPECT_EQ(get_scales(c.requested), c.snapped) << c.requested;
}

TEST(GetScales, EveryEntrySnapsToItself) {
  for (const int* s = _scales; *s != 0; ++s) EXPECT_EQ(get_scales(*s), *s);
  EXPECT_EQ(_scales[29], 75000000);
  EXPECT_EQ(_scales[30], 0);
}

TEST(ZoomLevel, FollowsTheAgentTable) {
  const struct {
    int snapped;
    int zoom;
  } cases[] = {
      {1000, 1},           {1500, 1},         {2000, 1},
      {3000, 1},           {5000, 1},         {7500, 1},
      {10000, 1},          {15000, 3},        {20000, 6},
      {30000, 6},          {50000, 12},       {75000, 12},
      {100000, 25},        {150000, 25},      {200000, 50},
      {300000, 50},        {500000, 150},     {750000, 150},
      {1000000, 150},      {1500000, 150},    {2000000, 800},
      {3000000, 800},      {5000000, 800},    {7500000, 2000},
      {10000000, 2000},    {15000000, 2000},  {20000000, 7000},
      {30000000, 7000},    {50000000, 12000}, {75000000, 12000},
      {2000000000, 12000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zoom_level(c.snapped), c.zoom) << c.snapped;
}

TEST(ZoomLevel, DirectEditionActualScaleIsZoomTimesFactor) {
  const struct {
    int snapped;
    int actual;
  } cases[] = {
      {3000000, 3160000},
      {300000, 197500},
      {1000, 3950},
      {2000000000, 47400000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(direct_edition().actual_scale(c.snapped).actual, c.actual)
        << c.snapped;
  }
}

}  // namespace
}  // namespace tilegrab
