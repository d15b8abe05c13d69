#include "geo/tile_grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace tilegrab {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

using Tiles = std::vector<std::pair<double, double>>;

// Steps that grow with the scale, as every edition's do; the latitude step
// is a fixed share of the step base.
GridSteps steps_at(int scale, double lon_divider = 10.0) {
  double base = step_base(scale, 1e-06, 1.5);
  return {base, base * 1.15, lon_divider};
}

Tiles walk(const Borders& b, const GridSteps& steps) {
  Tiles tiles;
  walk_grid(b, steps,
            [&](double lat, double lon) { tiles.emplace_back(lat, lon); });
  return tiles;
}

// The count stepped tile by tile; only for inputs whose loops end soon.
std::int64_t stepped_count(const Borders& b, const GridSteps& steps) {
  std::int64_t n = 0;
  for (double lat = b.start_lat; lat < b.end_lat; lat += steps.lat_step) {
    if (!(b.start_lon < b.end_lon)) continue;
    double lon_step =
        (steps.step_base - steps.step_base / steps.lon_divider) *
        (1.25 / std::fabs(std::cos(lat * std::numbers::pi / 180)));
    double lon = b.start_lon;
    do {
      ++n;
      lon += lon_step;
    } while (lon < b.end_lon);
  }
  return n;
}

TEST(OverlapDividers, WiderImagesOverlapLessInLongitude) {
  OverlapDividers normal = overlap_dividers(1.0);
  OverlapDividers wide = overlap_dividers(1.5);
  EXPECT_EQ(normal.lat, 10.0);
  EXPECT_EQ(normal.lon, 10.0 / 1.5);
  EXPECT_EQ(wide.lat, 10.0);
  EXPECT_EQ(wide.lon, 10.0);
}

TEST(StepBase, ScaleTimesUnitTimesMultiplier) {
  EXPECT_EQ(step_base(300000, 1e-06, 1.5), 0.44999999999999996);
  EXPECT_EQ(step_base(197500, 2.8e-06, 1.0), 0.5529999999999999);
}

TEST(TileGrid, EqualBordersGiveNothing) {
  const Borders same_lat{47, 8, 47, 9};
  const Borders same_lon{47, 8, 48, 8};
  EXPECT_EQ(count_tiles(same_lat, steps_at(300000)), 0);
  EXPECT_EQ(count_tiles(same_lon, steps_at(300000)), 0);
  EXPECT_TRUE(walk(same_lat, steps_at(300000)).empty());
  EXPECT_TRUE(walk(same_lon, steps_at(300000)).empty());
}

TEST(TileGrid, LandingExactlyOnTheEndBorders) {
  GridSteps steps = steps_at(300000);
  Borders b{47.0, 8.0, 47.0 + steps.lat_step,
            8.0 + longitude_step(steps.step_base, 10.0, 47.0)};
  // The row on the end latitude is not laid; the tile on the end longitude
  // is handed on as the row's last, but not counted.
  Tiles tiles = walk(b, steps);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0], std::make_pair(47.0, 8.0));
  EXPECT_EQ(tiles[1], std::make_pair(47.0, b.end_lon));
  EXPECT_EQ(count_tiles(b, steps), 1);
}

TEST(TileGrid, WalkAtTheFinestScaleHandsItsTilesOn) {
  // The finest scale lays its grid like any other, with more tiles than
  // the next scale for the same ground.
  const Borders b{47.0, 8.0, 47.05, 8.05};
  Tiles tiles = walk(b, steps_at(1000));
  ASSERT_FALSE(tiles.empty());
  EXPECT_GT(tiles.size(), walk(b, steps_at(1500)).size());
  EXPECT_EQ(tiles.front(), std::make_pair(47.0, 8.0));
}

TEST(TileGrid, TileCentresAreNeitherClampedNorWrapped) {
  Tiles tiles = walk({89.9, 179.5, 90.5, 180.0}, steps_at(300000));
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_GT(tiles[1].second, 180.0);
  EXPECT_GT(tiles[2].first, 90.0);
  // Nearer the pole the step is wider.
  EXPECT_GT(tiles[1].second - tiles[0].second, 200.0);
}

TEST(CountTiles, MatchesTheSteppedCount) {
  const struct {
    int scale;
    Borders borders;
  } cases[] = {
      {300000, {47.0, 8.0, 48.0, 9.0}},
      {1500, {47.0, 8.0, 47.1, 8.1}},
      {1250, {47.0, 8.0, 48.0, 9.0}},
      {100000, {-90, -180, 90, 180}},  // about two million steps
      {3000000, {-80, -170, 85, 170}},
      {1, {0, 0, 1e-3, 1e-3}},
      {75000000, {-1000, -1000, 1000, 1000}},
  };
  for (double lon_divider : {10.0, 10.0 / 1.5}) {
    for (const auto& c : cases) {
      GridSteps steps = steps_at(c.scale, lon_divider);
      EXPECT_EQ(count_tiles(c.borders, steps), stepped_count(c.borders, steps))
          << "scale " << c.scale << ", divider " << lon_divider;
    }
  }
}

TEST(CountTiles, LongCountsAreWorkedOutClosely) {
  // About twenty million steps: beyond what is stepped one by one.
  const Borders b{-60, -180, 60, 180};
  GridSteps steps = steps_at(30000);
  double stepped = static_cast<double>(stepped_count(b, steps));
  EXPECT_NEAR(count_tiles(b, steps), stepped, stepped * 1e-3);
}

TEST(CountTiles, ManyRowsOfOneTile) {
  // Some sixty million rows, each of one tile.
  GridSteps steps = steps_at(2);
  double rows = 180 / steps.lat_step;
  EXPECT_NEAR(count_tiles({-90, 0, 90, 1e-6}, steps), rows, 2);
}

TEST(CountTiles, EndlessOrHugeCountsSaturate) {
  const struct {
    const char* name;
    int scale;
    Borders borders;
    int expected;
  } cases[] = {
      {"scale 0", 0, {47, 8, 48, 9}, INT_MAX},
      {"negative scale", -300000, {47, 8, 48, 9}, INT_MAX},
      {"lowest scale", INT_MIN, {47, 8, 48, 9}, INT_MAX},
      {"scale 0, empty rows", 0, {47, 8, 48, 8}, 0},
      {"scale 0, no rows", 0, {47, 8, 47, 9}, 0},
      {"scale 1, whole world", 1, {-90, -180, 90, 180}, INT_MAX},
      {"scale 1, far beyond", 1, {-1e6, -1e6, 1e6, 1e6}, INT_MAX},
      {"infinite end latitude", 300000, {47, 8, kInf, 9}, INT_MAX},
      {"infinite start latitude", 300000, {-kInf, 8, 48, 9}, INT_MAX},
      {"infinite start longitude", 300000, {47, -kInf, 48, 9}, INT_MAX},
      {"infinite end longitude", 300000, {47, 8, 48, kInf}, INT_MAX},
      {"borders too far to step",
       300000,
       {-1e300, -1e300, 1e300, 1e300},
       INT_MAX},
      {"widest finite borders", 300000, {-1.7e308, 8, 1.7e308, 9}, INT_MAX},
      {"nan start latitude", 300000, {kNan, 8, 48, 9}, 0},
      {"nan end longitude", 300000, {47, 8, 48, kNan}, 0},
      {"nan start longitude, scale 0", 0, {47, kNan, 48, 9}, 0},
  };
  for (double lon_divider : {10.0, 10.0 / 1.5}) {
    for (const auto& c : cases) {
      EXPECT_EQ(count_tiles(c.borders, steps_at(c.scale, lon_divider)),
                c.expected)
          << c.name;
    }
  }
}

TEST(WalkGrid, BordersTooFarToStepEndTheWalk) {
  // Adding a step no longer moves such positions: one tile, not the same
  // tile forever.
  GridSteps steps = steps_at(197500);
  EXPECT_EQ(walk({-1e300, -1e300, 1e300, 1e300}, steps),
            Tiles({{-1e300, -1e300}}));
  EXPECT_EQ(walk({-kInf, 8, 48, 9}, steps), Tiles({{-kInf, 8}}));
}

// Rows that cannot hold a tile end the walk at once, however many of them
// the latitudes would lay: these would take hours one by one.
TEST(WalkGrid, RowsWithoutRoomEndTheWalkAtOnce) {
  const Borders cases[] = {
      {0, 7, 1e11, 7}, {0, kNan, 1e11, 7},    {0, 7, 1e11, kNan},
      {0, 8, 1e11, 7}, {-1e300, 7, 1e300, 7}, {0, kInf, 1e11, kInf},
  };
  for (const Borders& b : cases) {
    EXPECT_TRUE(walk(b, steps_at(1500)).empty())
        << b.start_lon << " to " << b.end_lon;
    EXPECT_EQ(count_tiles(b, steps_at(1500)), 0);
  }
}

TEST(WalkGrid, ScalesWithoutAForwardStepWalkNothing) {
  const Borders b{47, 8, 48, 9};
  EXPECT_TRUE(walk(b, steps_at(0)).empty());
  EXPECT_TRUE(walk(b, steps_at(-300000)).empty());
}

}  // namespace
}  // namespace tilegrab
