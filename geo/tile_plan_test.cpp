#include "geo/tile_plan.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geo/tile_grid.h"

namespace tilegrab {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

GridSteps steps_at(int scale) {
  double base = step_base(scale, 1e-06, 1.5);
  return {base, base * 1.15, 10.0};
}

std::vector<GeoPoint> walked(const Borders& b, const GridSteps& steps) {
  std::vector<GeoPoint> tiles;
  walk_grid(b, steps, [&](double lat, double lon) {
    tiles.push_back({lat, lon});
  });
  return tiles;
}

void expect_same(const std::vector<GeoPoint>& got,
                 const std::vector<GeoPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].lat, want[i].lat) << "tile " << i;
    EXPECT_EQ(got[i].lon, want[i].lon) << "tile " << i;
  }
}

struct PlanCase {
  const char* what;
  Borders borders;
  int scale;
};

TEST(TilePlan, IsTheWalkWrittenDown) {
  const PlanCase cases[] = {
      {"two rows", {47.0, 8.0, 48.0, 9.0}, 300000},
      {"one tile", {47.0, 8.0, 47.1, 8.1}, 300000},
      {"south of the equator", {-34.0, -71.0, -33.0, -70.0}, 100000},
      {"many rows", {0.0, 0.0, 3.0, 0.5}, 10000},
      {"half a degree wide", {0.0, 0.0, 0.1, 0.5625}, 300000},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    GridSteps steps = steps_at(c.scale);
    std::optional<std::vector<GeoPoint>> plan =
        plan_tiles(c.borders, steps, kMaxPlannedTiles);
    ASSERT_TRUE(plan);
    std::vector<GeoPoint> walk = walked(c.borders, steps);
    EXPECT_FALSE(walk.empty());
    expect_same(*plan, walk);
  }
}

TEST(TilePlan, HoldsAtMostTheLimit) {
  const Borders b{47.0, 8.0, 48.0, 9.0};
  GridSteps steps = steps_at(300000);
  std::size_t all = walked(b, steps).size();
  ASSERT_EQ(all, 6u);
  std::optional<std::vector<GeoPoint>> exactly = plan_tiles(b, steps, all);
  ASSERT_TRUE(exactly);
  EXPECT_EQ(exactly->size(), all);
  EXPECT_EQ(plan_tiles(b, steps, all - 1), std::nullopt);
  EXPECT_EQ(plan_tiles(b, steps, 0), std::nullopt);
}

TEST(TilePlan, EmptyWithoutATileWhateverTheRows) {
  const struct {
    const char* what;
    Borders borders;
    int snapped;
  } cases[] = {
      // Endless rows, none of which can hold a tile.
      {"equal longitudes", {0.0, 7.0, 1e11, 7.0}, 1500},
      {"start longitude nan", {0.0, kNan, 1e11, 8.0}, 1500},
      {"start longitude east of the end", {0.0, 9.0, 1e11, 8.0}, 1500},
      {"equal latitudes", {47.0, 8.0, 47.0, 9.0}, 300000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::vector<GeoPoint>> plan =
        plan_tiles(c.borders, steps_at(c.snapped), 10);
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->empty());
  }
}

TEST(TilePlan, AnEndlessWalkStopsAtTheLimit) {
  // Rows of one tile each, without end in any time a run could take.
  const Borders b{0.0, 7.0, 1e11, 7.000001};
  EXPECT_EQ(plan_tiles(b, steps_at(1500), 1000), std::nullopt);
  // The whole world at the smallest scale that hands tiles on.
  const Borders world{-90.0, -180.0, 90.0, 180.0};
  EXPECT_EQ(plan_tiles(world, steps_at(1500), kMaxPlannedTiles), std::nullopt);
}

// A plan's filter leaves tiles out of the list, and the limit counts the
// tiles kept, not those of the grid.
TEST(TilePlan, HoldsTheTilesTheFilterKeeps) {
  const Borders b{47.0, 8.0, 48.0, 9.0};
  GridSteps steps = steps_at(300000);
  std::vector<GeoPoint> all = walked(b, steps);
  ASSERT_EQ(all.size(), 6u);
  ScalePlan plan;
  plan.borders = b;
  plan.walk_steps = steps;
  plan.snapped_scale = 300000;
  const struct {
    const char* what;
    TileFilter keep;
    std::vector<std::size_t> kept;  // of the walk, in its order
  } cases[] = {
      {"no filter", {}, {0, 1, 2, 3, 4, 5}},
      {"the northern row",
       [](double lat, double) { return lat > 47.5; },
       {3, 4, 5}},
      {"the western column",
       [](double, double lon) { return lon < 8.5; },
       {0, 3}},
      {"none", [](double, double) { return false; }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plan.keep_tile = c.keep;
    std::vector<GeoPoint> want;
    for (std::size_t i : c.kept) want.push_back(all[i]);
    std::optional<std::vector<GeoPoint>> got = plan_tiles(plan, c.kept.size());
    ASSERT_TRUE(got);
    expect_same(*got, want);
    if (!c.kept.empty()) {
      EXPECT_EQ(plan_tiles(plan, c.kept.size() - 1), std::nullopt);
    }
  }
}

// The poll is how a long planning walk can be left half way: it is called
// before the first tile and then every kPlanPollTiles tiles, and what it
// throws comes out of the walk.
TEST(TilePlan, PollIsCalledAlongTheWalkAndMayAbandonIt) {
  const Borders b{0.0, 7.0, 1e11, 7.000001};
  const struct {
    std::size_t limit;
    int polls;
  } cases[] = {
      {10, 1},
      {kPlanPollTiles - 1, 1},
      {kPlanPollTiles, 2},
      {3 * kPlanPollTiles + 1, 4},
  };
  for (const auto& c : cases) {
    int polls = 0;
    // One tile a row, without end: the walk stops at the limit.
    EXPECT_EQ(plan_tiles(b, steps_at(1500), c.limit, [&] { ++polls; }),
              std::nullopt);
    EXPECT_EQ(polls, c.polls) << c.limit;
  }
  struct Abandoned {};
  int polls = 0;
  EXPECT_THROW(plan_tiles(b, steps_at(1500), kMaxPlannedTiles,
                          [&] {
                            if (++polls == 3) throw Abandoned{};
                          }),
               Abandoned);
  EXPECT_EQ(polls, 3);
}

// A filter that keeps none of a long walk still lets the poll end it: the
// poll counts the tiles looked at, not those kept.
TEST(TilePlan, PollCountsTheTilesAFilterLooksAt) {
  ScalePlan plan;
  plan.borders = Borders{0.0, 7.0, 1e11, 7.000001};
  plan.walk_steps = steps_at(1500);
  plan.snapped_scale = 1500;
  plan.keep_tile = [](double, double) { return false; };
  struct Abandoned {};
  int polls = 0;
  EXPECT_THROW(plan_tiles(plan, kMaxPlannedTiles,
                          [&] {
                            if (++polls == 3) throw Abandoned{};
                          }),
               Abandoned);
  EXPECT_EQ(polls, 3);
}

}  // namespace
}  // namespace tilegrab
