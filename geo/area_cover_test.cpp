#include "geo/area_cover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geo/footprint.h"
#include "geo/tile_grid.h"

namespace tilegrab {
namespace {

// A grid as the editions lay theirs: a tile is 1.2 step bases tall, rows
// lie 0.9 of a tile apart, and tiles in a row overlap by a tenth.
constexpr double kFactor = 1.2;

GridSteps steps_of(double base) { return {base, base * kFactor * 0.9, 10.0}; }

std::vector<GeoPoint> walk(const Borders& b, const GridSteps& steps) {
  std::vector<GeoPoint> tiles;
  walk_grid(b, steps, [&](double lat, double lon) {
    tiles.push_back({lat, lon});
  });
  return tiles;
}

std::vector<GeoPoint> covering(const Borders& area, const GridSteps& steps) {
  Borders walked = area;
  walked.end_lat = covering_north_border(area, steps, kFactor);
  std::vector<GeoPoint> tiles = walk(walked, steps);
  leave_out_outside(tiles, area, steps.step_base, kFactor);
  return tiles;
}

bool on_some_ground(const std::vector<GeoPoint>& tiles, double base, double lat,
                    double lon) {
  for (const GeoPoint& t : tiles) {
    GeoRect g = tile_footprint(base, kFactor, t.lat, t.lon);
    if (g.south <= lat && lat <= g.north && g.west <= lon && lon <= g.east)
      return true;
  }
  return false;
}

// Worked by hand for a step base of 0.1: tiles 0.12 tall, rows 0.108
// apart; at the equator 0.125 wide, 0.1125 apart.
TEST(AreaShortfall, CountsTheGroundMissedInTheNorthAndTheTilesBeyondTheEast) {
  struct Case {
    Borders area;
    double north_gap;
    std::size_t outside;
  } cases[] = {
      // One row, 0.06 tall north of its centre: 0.04 short of 0.1.
      {{0, 0, 0.1, 0.2}, 0.04, 0},
      // The row reaches past the north border.
      {{0, 0, 0.05, 0.2}, 0, 0},
      // Two rows (0 and 0.108): the second ends at 0.168.
      {{0, 0, 0.2, 0.2}, 0.032, 0},
      // The tile at 0.1125 begins at 0.05, east of a border at 0.01.
      {{0, 0, 0.05, 0.01}, 0, 1},
      // ... and just west of one at 0.06.
      {{0, 0, 0.05, 0.06}, 0, 0},
      // Both: a row short, and one tile in it beyond the east.
      {{0, 0, 0.1, 0.01}, 0.04, 1},
  };
  for (const Case& c : cases) {
    AreaShortfall s =
        area_shortfall(walk(c.area, steps_of(0.1)), c.area, 0.1, kFactor);
    EXPECT_NEAR(s.north_gap_degrees, c.north_gap, 1e-9) << c.area.end_lat;
    EXPECT_EQ(s.outside, c.outside) << c.area.end_lon;
  }
}

TEST(AreaShortfall, NoTilesMissNothing) {
  AreaShortfall s = area_shortfall({}, {0, 0, 1, 1}, 0.1, kFactor);
  EXPECT_EQ(s.north_gap_degrees, 0);
  EXPECT_EQ(s.outside, 0u);
}

// Every point of the area lies on a tile's ground, and no tile's ground
// lies wholly outside it: near the equator, far north, across 180 degrees
// and over areas smaller than a tile.
TEST(AreaCover, CoversTheWholeAreaWithNoTileOutside) {
  struct Case {
    Borders area;
    double base;
  } cases[] = {
      {{-0.3, -0.4, 0.25, 0.5}, 0.1},  {{46.8, 7.8, 47.2, 8.4}, 0.1},
      {{65.0, 10.0, 65.7, 12.1}, 0.2}, {{65.0, 179.2, 65.5, 181.3}, 0.15},
      {{0, 0, 0.01, 0.01}, 0.1},       {{10, 20, 10.5, 20.02}, 0.1},
      {{-60, -5, -58.9, -3}, 0.3},
  };
  for (const Case& c : cases) {
    const Borders& a = c.area;
    std::vector<GeoPoint> tiles = covering(a, steps_of(c.base));
    ASSERT_FALSE(tiles.empty());
    EXPECT_EQ(area_shortfall(tiles, a, c.base, kFactor).outside, 0u)
        << a.start_lat << " " << a.start_lon;
    EXPECT_EQ(area_shortfall(tiles, a, c.base, kFactor).north_gap_degrees, 0)
        << a.start_lat << " " << a.start_lon;
    constexpr int kSamples = 40;
    for (int i = 0; i <= kSamples; ++i) {
      double lat = a.start_lat + (a.end_lat - a.start_lat) * i / kSamples;
      for (int j = 0; j <= kSamples; ++j) {
        double lon = a.start_lon + (a.end_lon - a.start_lon) * j / kSamples;
        EXPECT_TRUE(on_some_ground(tiles, c.base, lat, lon))
            << lat << " " << lon;
      }
    }
  }
}

// The covering tiles are the walk's own, less those outside, and one row
// more only where the walk's last row ends short of the north border.
TEST(AreaCover, KeepsToTheWalksGridAndAddsOneRowWhereShort) {
  struct Case {
    Borders area;
    bool row_more;
  } cases[] = {
      {{0, 0, 0.1, 0.3}, true},
      {{0, 0, 0.05, 0.3}, false},
      {{0, 0, 0.2, 0.3}, true},
      {{0, 0, 0.16, 0.3}, false},
  };
  GridSteps steps = steps_of(0.1);
  for (const Case& c : cases) {
    std::vector<GeoPoint> today = walk(c.area, steps);
    std::vector<GeoPoint> covered = covering(c.area, steps);
    double last_row = today.back().lat;
    std::size_t rows_today = 0;
    std::size_t rows_covered = 0;
    for (const GeoPoint& t : today) rows_today += t.lon == 0;
    for (const GeoPoint& t : covered) {
      rows_covered += t.lon == 0;
      if (t.lat > last_row) {
        EXPECT_TRUE(c.row_more) << c.area.end_lat;
        EXPECT_NEAR(t.lat, last_row + steps.lat_step, 1e-12);
        continue;
      }
      bool walked = false;
      for (const GeoPoint& w : today)
        walked = walked || (w.lat == t.lat && w.lon == t.lon);
      EXPECT_TRUE(walked) << t.lat << " " << t.lon;
    }
    EXPECT_EQ(rows_covered, rows_today + (c.row_more ? 1 : 0))
        << c.area.end_lat;
  }
}

TEST(AreaCover, LeavesOutOnlyTilesWhollyOutside) {
  // Ground 0.125 wide and 0.12 tall: the tile at 0.2 shows 0.1375 to
  // 0.2625, the one at 0.3625 begins on the east border, the one at -0.06
  // ends on the south border, the one at 0.16 begins on the north border.
  std::vector<GeoPoint> tiles = {{0, 0.0},      {0, 0.2},   {0, 0.3625},
                                 {0.16, 0.0},   {-0.06, 0}, {-0.05, 0},
                                 {0.0, -0.0625}};
  Borders area{0, 0, 0.1, 0.3};
  EXPECT_EQ(leave_out_outside(tiles, area, 0.1, kFactor), 4u);
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].lon, 0.0);
  EXPECT_EQ(tiles[1].lon, 0.2);
  EXPECT_EQ(tiles[2].lat, -0.05);
}

}  // namespace
}  // namespace tilegrab
