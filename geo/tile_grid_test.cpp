#include "geo/tile_grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "editions/edition.h"
#include "tests/planned_settings.h"

namespace tilegrab {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

using Tiles = std::vector<std::pair<double, double>>;

// Settings as the driver leaves them for the edition, with `scale` in
// _scale and the borders given.
RunSettings grid_settings(const Edition& edition, int scale, double slat,
                          double slon, double endlat, double endlon) {
  return testing::planned_settings(edition, slat, slon, endlat, endlon, scale);
}

int count(const RunSettings& s, const Edition& edition) {
  return file_count(s._slat, s._slon, s._endlat, s._endlon, s, edition);
}

Tiles walk(const RunSettings& s, const Edition& edition, int walk_scale) {
  Tiles tiles;
  walk_grid(s, edition, walk_scale,
            [&](double lat, double lon) { tiles.emplace_back(lat, lon); });
  return tiles;
}

void expect_tiles_near(const Tiles& got, const Tiles& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 5e-5) << "tile " << i;
    EXPECT_NEAR(got[i].second, want[i].second, 5e-5) << "tile " << i;
  }
}

// The count stepped tile by tile, as it has always been made; only for
// inputs whose loops end soon.
std::int64_t stepped_count(const RunSettings& s, const Edition& edition) {
  double d = s._scale * edition._DIFF * s._RES_MULTUPLYER;
  double lat_step = edition.latitude_step(d, s._LAT_OVERLAP_DIVIDER);
  std::int64_t n = 0;
  for (double lat = s._slat; lat < s._endlat; lat += lat_step) {
    if (!(s._slon < s._endlon)) continue;
    double lon_step =
        (d - d / s._LON_OVERLAP_DIVIDER) *
        (1.25 / std::fabs(std::cos(lat * 3.141592653589793 / 180)));
    double lon = s._slon;
    do {
      ++n;
      lon += lon_step;
    } while (lon < s._endlon);
  }
  return n;
}

TEST(LatitudeStep, EachEditionHasItsRule) {
  EXPECT_DOUBLE_EQ(direct_latitude_step(0.553, 10.0), 0.59724);
  EXPECT_DOUBLE_EQ(scrape_latitude_step(0.45, 10.0), 0.5192307692307692);
  EXPECT_EQ(direct_edition().latitude_step, &direct_latitude_step);
  EXPECT_EQ(scrape_edition().latitude_step, &scrape_latitude_step);
}

TEST(TileGrid, ScrapeEditionWorkedExample) {
  const Edition& e = scrape_edition();
  RunSettings s = grid_settings(e, 300000, 47.0, 8.0, 48.0, 9.0);
  expect_tiles_near(walk(s, e, 300000), {{47.0, 8.0},
                                         {47.0, 8.7423},
                                         {47.0, 9.4846},
                                         {47.5192, 8.0},
                                         {47.5192, 8.7496},
                                         {47.5192, 9.4992}});
  EXPECT_EQ(count(s, e), 4);
}

TEST(TileGrid, DirectEditionWorkedExample) {
  const Edition& e = direct_edition();
  // _scale holds the snapped scale for the walk, the requested one for the
  // count; both are 300000 here, the walk's steps come from 197500.
  RunSettings s = grid_settings(e, 300000, 47.0, 8.0, 48.0, 9.0);
  expect_tiles_near(walk(s, e, 197500), {{47.0, 8.0},
                                         {47.0, 8.8615},
                                         {47.0, 9.7231},
                                         {47.5972, 8.0},
                                         {47.5972, 8.8713},
                                         {47.5972, 9.7426}});
  EXPECT_EQ(count(s, e), 2);
}

TEST(TileGrid, EqualBordersGiveNothing) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    RunSettings same_lat = grid_settings(*e, 300000, 47, 8, 47, 9);
    RunSettings same_lon = grid_settings(*e, 300000, 47, 8, 48, 8);
    EXPECT_EQ(count(same_lat, *e), 0);
    EXPECT_EQ(count(same_lon, *e), 0);
    EXPECT_TRUE(walk(same_lat, *e, 300000).empty());
    EXPECT_TRUE(walk(same_lon, *e, 300000).empty());
  }
}

TEST(TileGrid, LandingExactlyOnTheEndBorders) {
  const Edition& e = scrape_edition();
  RunSettings s = grid_settings(e, 300000, 47.0, 8.0, 0, 0);
  double d = 300000 * e._DIFF * s._RES_MULTUPLYER;
  s._endlat = 47.0 + scrape_latitude_step(d, 10.0);
  s._endlon = 8.0 + longitude_step(d, 10.0, 47.0);
  // The row on the end latitude is not laid; the tile on the end longitude
  // is handed on as the row's last, but not counted.
  Tiles tiles = walk(s, e, 300000);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0], std::make_pair(47.0, 8.0));
  EXPECT_EQ(tiles[1], std::make_pair(47.0, s._endlon));
  EXPECT_EQ(count(s, e), 1);
}

TEST(TileGrid, WalkAtSnappedScale1000HandsNothingOn) {
  const Edition& e = direct_edition();
  RunSettings s = grid_settings(e, 1000, 47.0, 8.0, 48.0, 9.0);
  EXPECT_TRUE(walk(s, e, 3950).empty());
  // The count still works from the requested scale it is given.
  s._scale = 1250;
  EXPECT_EQ(count(s, e), stepped_count(s, e));
  EXPECT_GT(count(s, e), 0);
}

TEST(TileGrid, TileCentresAreNeitherClampedNorWrapped) {
  const Edition& e = scrape_edition();
  RunSettings s = grid_settings(e, 300000, 89.9, 179.5, 90.5, 180.0);
  Tiles tiles = walk(s, e, 300000);
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_GT(tiles[1].second, 180.0);
  EXPECT_GT(tiles[2].first, 90.0);
  // Nearer the pole the step is wider.
  EXPECT_GT(tiles[1].second - tiles[0].second, 200.0);
}

TEST(FileCount, MatchesTheSteppedCount) {
  const struct {
    int scale;
    double slat, slon, endlat, endlon;
  } cases[] = {
      {300000, 47.0, 8.0, 48.0, 9.0},       {1500, 47.0, 8.0, 47.1, 8.1},
      {100000, -90, -180, 90, 180},  // about two million steps
      {3000000, -80, -170, 85, 170},        {1, 0, 0, 1e-3, 1e-3},
      {75000000, -1000, -1000, 1000, 1000},
  };
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    for (const auto& c : cases) {
      RunSettings s =
          grid_settings(*e, c.scale, c.slat, c.slon, c.endlat, c.endlon);
      EXPECT_EQ(count(s, *e), stepped_count(s, *e))
          << e->name << " scale " << c.scale;
    }
  }
}

TEST(FileCount, LongCountsAreWorkedOutClosely) {
  // About twenty million steps: beyond what is stepped one by one.
  const Edition& e = scrape_edition();
  RunSettings s = grid_settings(e, 30000, -60, -180, 60, 180);
  double stepped = static_cast<double>(stepped_count(s, e));
  EXPECT_NEAR(count(s, e), stepped, stepped * 1e-3);
}

TEST(FileCount, ManyRowsOfOneTile) {
  // Some sixty million rows, each of one tile.
  const Edition& e = direct_edition();
  RunSettings s = grid_settings(e, 1, -90, 0, 90, 1e-6);
  double rows = 180 / direct_latitude_step(2.8e-06, 10.0);
  EXPECT_NEAR(count(s, e), rows, 2);
}

TEST(FileCount, EndlessOrHugeCountsSaturate) {
  const struct {
    const char* name;
    int scale;
    double slat, slon, endlat, endlon;
    int expected;
  } cases[] = {
      {"scale 0", 0, 47, 8, 48, 9, INT_MAX},
      {"negative scale", -300000, 47, 8, 48, 9, INT_MAX},
      {"lowest scale", INT_MIN, 47, 8, 48, 9, INT_MAX},
      {"scale 0, empty rows", 0, 47, 8, 48, 8, 0},
      {"scale 0, no rows", 0, 47, 8, 47, 9, 0},
      {"scale 1, whole world", 1, -90, -180, 90, 180, INT_MAX},
      {"scale 1, far beyond", 1, -1e6, -1e6, 1e6, 1e6, INT_MAX},
      {"infinite end latitude", 300000, 47, 8, kInf, 9, INT_MAX},
      {"infinite start latitude", 300000, -kInf, 8, 48, 9, INT_MAX},
      {"infinite start longitude", 300000, 47, -kInf, 48, 9, INT_MAX},
      {"infinite end longitude", 300000, 47, 8, 48, kInf, INT_MAX},
      {"borders too far to step", 300000, -1e300, -1e300, 1e300, 1e300,
       INT_MAX},
      {"widest finite borders", 300000, -1.7e308, 8, 1.7e308, 9, INT_MAX},
      {"nan start latitude", 300000, kNan, 8, 48, 9, 0},
      {"nan end longitude", 300000, 47, 8, 48, kNan, 0},
      {"nan start longitude, scale 0", 0, 47, kNan, 48, 9, 0},
  };
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    for (const auto& c : cases) {
      RunSettings s =
          grid_settings(*e, c.scale, c.slat, c.slon, c.endlat, c.endlon);
      EXPECT_EQ(count(s, *e), c.expected) << e->name << ": " << c.name;
    }
  }
}

TEST(WalkGrid, BordersTooFarToStepEndTheWalk) {
  const Edition& e = direct_edition();
  // Adding a step no longer moves such positions: one tile, not the same
  // tile forever.
  RunSettings huge = grid_settings(e, 300000, -1e300, -1e300, 1e300, 1e300);
  EXPECT_EQ(walk(huge, e, 197500), Tiles({{-1e300, -1e300}}));
  RunSettings infinite = grid_settings(e, 300000, -kInf, 8, 48, 9);
  EXPECT_EQ(walk(infinite, e, 197500), Tiles({{-kInf, 8}}));
}

TEST(WalkGrid, ScalesWithoutAForwardStepWalkNothing) {
  const Edition& e = scrape_edition();
  RunSettings s = grid_settings(e, 300000, 47, 8, 48, 9);
  EXPECT_TRUE(walk(s, e, 0).empty());
  EXPECT_TRUE(walk(s, e, -300000).empty());
}

}  // namespace
}  // namespace tilegrab
