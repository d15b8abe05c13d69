// What each edition fixes, and the grid its rules lay.
#include "editions/edition.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "build_settings.h"
#include "geo/footprint.h"
#include "geo/tile_grid.h"

namespace tilegrab {
namespace {

using Tiles = std::vector<std::pair<double, double>>;

// The grid steps of `edition` at `scale`, with the edition's start
// multiplier.
GridSteps steps(const Edition& edition, int scale) {
  double multiplier = edition.start_resolution_multiplier;
  OverlapDividers dividers = overlap_dividers(multiplier);
  return grid_steps(edition, scale, multiplier, dividers.lat, dividers.lon);
}

Tiles walk(const Borders& b, const GridSteps& s) {
  Tiles tiles;
  // The order of the calls is kept, since the expected tables list the tiles row by row from the
  // south, each row from the west.
  walk_grid(b, s,
            [&](double lat, double lon) { tiles.emplace_back(lat, lon); });
  return tiles;
}

void expect_tiles_near(const Tiles& got, const Tiles& want) {
  // ASSERT_EQ leaves only this helper: the loop cannot run past the shorter list, while the
  // calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The tables give four decimals, so half a unit of the last one is allowed.
    EXPECT_NEAR(got[i].first, want[i].first, 5e-5) << "tile " << i;
    EXPECT_NEAR(got[i].second, want[i].second, 5e-5) << "tile " << i;
  }
}

TEST(Editions, EachHasItsLatitudeStepRule) {
  // For the direct edition 0.553 less a tenth is 0.4977, and times 1.2 that gives 0.59724. For the
  // scrape edition 0.45 less a tenth is 0.405, and divided by 0.78 that gives 0.51923.
  EXPECT_DOUBLE_EQ(direct_edition().latitude_step(0.553, 10.0), 0.59724);
  EXPECT_DOUBLE_EQ(scrape_edition().latitude_step(0.45, 10.0),
                   0.5192307692307692);
}

// A tile's ground, as the track planning measures it, is the latitude
// step with the overlap put back, and the longitude step likewise.
TEST(Editions, TileFootprintIsTheStepWithoutTheOverlap) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    for (double multiplier : {1.0, 1.5}) {
      OverlapDividers dividers = overlap_dividers(multiplier);
      for (int scale : {3950, 47400, 197500, 300000, 3160000}) {
        SCOPED_TRACE(std::string(e->name) + " " + std::to_string(scale));
        GridSteps s =
            grid_steps(*e, scale, multiplier, dividers.lat, dividers.lon);
        // The longitude step changes with latitude, so the equator, a northern and a southern
        // latitude are all tried.
        for (double lat : {0.0, 47.0, -60.5}) {
          GeoRect r =
              tile_footprint(s.step_base, e->tile_height_factor, lat, 8.0);
          double height = r.north - r.south;
          double width = r.east - r.west;
          // Taking the overlap off the footprint must give the step again. At 197500 the direct
          // footprint is 0.553 * 1.2 = 0.6636 high, and less a tenth that is the latitude step
          // 0.59724. The two sides are computed by different routes, hence the tolerance for
          // rounding.
          EXPECT_NEAR(height - height / dividers.lat, s.lat_step, 1e-12);
          EXPECT_NEAR(width - width / dividers.lon,
                      longitude_step(s.step_base, dividers.lon, lat), 1e-12);
        }
      }
    }
  }
}

// An index line says no more than the image size of a tile: from it a
// reader of the index finds the grid the edition laid, and so the same
// ground the track planning measured.
TEST(Editions, AnIndexLineGivesTheGroundTheEditionLaid) {
  // The scrape edition runs only with its start multiplier: its images are 900 pixels square at
  // 1.0 and 1.5 alike, so the size cannot tell the two apart.
  const std::pair<const Edition*, double> runs[] = {
      {&direct_edition(), 1.0},
      {&direct_edition(), 1.5},
      {&scrape_edition(), scrape_edition().start_resolution_multiplier},
  };
  for (auto [e, multiplier] : runs) {
    PixelSize size = e->image_size(multiplier);
    const TileShape* shape = tile_shape_for_size(static_cast<int>(size.width),
                                                 static_cast<int>(size.height));
    ASSERT_NE(shape, nullptr) << e->name << " " << multiplier;
    EXPECT_EQ(shape->edition, e->name);
    EXPECT_EQ(shape->resolution_multiplier, multiplier);
    EXPECT_EQ(shape->height_factor, e->tile_height_factor);
    EXPECT_EQ(shape->degrees_per_scale_unit, e->degrees_per_scale_unit);
    OverlapDividers dividers = overlap_dividers(multiplier);
    for (int snapped : {5000, 197500, 300000, 3160000}) {
      SCOPED_TRACE(std::string(e->name) + " " + std::to_string(snapped));
      // An index line carries the actual scale, so the grid is laid with it too: for the direct
      // edition a snapped 300000 becomes 197500.
      int actual = e->actual_scale(snapped).actual;
      GridSteps s =
          grid_steps(*e, actual, multiplier, dividers.lat, dividers.lon);
      for (double lat : {0.0, 47.0, -60.5}) {
        IndexEntry entry{"t.png",
                         actual,
                         static_cast<int>(size.width),
                         static_cast<int>(size.height),
                         lat,
                         8.0};
        std::string reason;
        std::optional<GeoRect> read = indexed_tile_footprint(entry, &reason);
        ASSERT_TRUE(read) << reason;
        GeoRect laid =
            tile_footprint(s.step_base, e->tile_height_factor, lat, 8.0);
        // Compared exactly, unlike the footprint test above: reading the index has to give the
        // planning's numbers to the last bit, so a multiplication reordered on one side alone may
        // fail here.
        EXPECT_EQ(read->south, laid.south);
        EXPECT_EQ(read->north, laid.north);
        EXPECT_EQ(read->west, laid.west);
        EXPECT_EQ(read->east, laid.east);
      }
    }
  }
}

TEST(Editions, GridStepsFromTheScale) {
  GridSteps direct = steps(direct_edition(), 197500);
  // 197500 at 2.8e-6 degrees per unit is 0.553; the literal keeps the rounding error, as EXPECT_EQ
  // allows none.
  EXPECT_EQ(direct.step_base, 0.5529999999999999);
  EXPECT_EQ(direct.lat_step, 0.5972399999999999);
  EXPECT_EQ(direct.lon_divider, 10.0 / 1.5);
  GridSteps scrape = steps(scrape_edition(), 300000);
  EXPECT_EQ(scrape.step_base, 0.44999999999999996);
  EXPECT_EQ(scrape.lat_step, 0.5192307692307692);
  EXPECT_EQ(scrape.lon_divider, 10.0);
}

// Each edition's grid over 47 N 8 E to 48 N 9 E at the scale 300000.  The
// count is made with the requested scale and the walk with the actual one:
// 300000 snaps to itself, and the direct edition walks at 197500.
TEST(Editions, WorkedExamples) {
  // Each row restarts at 8.0 and its step follows its own latitude: 0.7423 at 47 but 0.7496 at
  // 47.5192. Each row also ends with a tile starting beyond the east border, such as 9.4846; the
  // scrape count of 4 is the six tiles less those two. The direct count of 2 belongs to the larger
  // steps of 300000, about 0.907 in latitude against 0.597 in the walk.
  const struct {
    const Edition* edition;
    int walk_scale;
    Tiles tiles;
    int count;
  } cases[] = {
      {&scrape_edition(),
       300000,
       {{47.0, 8.0},
        {47.0, 8.7423},
        {47.0, 9.4846},
        {47.5192, 8.0},
        {47.5192, 8.7496},
        {47.5192, 9.4992}},
       4},
      {&direct_edition(),
       197500,
       {{47.0, 8.0},
        {47.0, 8.8615},
        {47.0, 9.7231},
        {47.5972, 8.0},
        {47.5972, 8.8713},
        {47.5972, 9.7426}},
       2},
  };
  const Borders b{47.0, 8.0, 48.0, 9.0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition->name);
    expect_tiles_near(walk(b, steps(*c.edition, c.walk_scale)), c.tiles);
    EXPECT_EQ(count_tiles(b, steps(*c.edition, 300000)), c.count);
  }
}

TEST(Editions, ImageSize) {
  const struct {
    const Edition* edition;
    double multiplier;
    double size;
  } cases[] = {
      {&direct_edition(), 1.0, 1332.0},
      {&direct_edition(), 1.5, 1998.0},
      {&scrape_edition(), 1.5, 900.0},
      {&scrape_edition(), 1.0, 900.0},
  };
  for (const auto& c : cases) {
    PixelSize size = c.edition->image_size(c.multiplier);
    EXPECT_EQ(size.width, c.size) << c.edition->name;
    EXPECT_EQ(size.height, c.size) << c.edition->name;
  }
}

TEST(DirectEdition, ZoomLevelFollowsTheAgentTable) {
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
  // The expected levels agree with dividing by 3950 in whole numbers and taking the nearest level,
  // the lower one on a tie: 10000 gives 2, midway between 1 and 3, hence 1. 75000 gives 18, which
  // is 6 from 12 and 7 from 25, hence 12. Beyond the last level the answer stays 12000.
  for (const auto& c : cases)
    EXPECT_EQ(direct_edition().actual_scale(c.snapped).zoom_level, c.zoom)
        << c.snapped;
}

TEST(DirectEdition, ActualScaleIsZoomTimesFactor) {
  const struct {
    int snapped;
    int actual;
  } cases[] = {
      {3000000, 3160000},
      {300000, 197500},
      {1000, 3950},
      {2000000000, 47400000},
  };
  // For example, 300000 falls to level 50, and 50 * 3950 is 197500.
  for (const auto& c : cases)
    EXPECT_EQ(direct_edition().actual_scale(c.snapped).actual, c.actual)
        << c.snapped;
}

TEST(ScrapeEdition, ActualScaleIsTheSnappedScale) {
  for (int snapped : {1000, 300000, 2000000000}) {
    ActualScale scale = scrape_edition().actual_scale(snapped);
    EXPECT_EQ(scale.actual, snapped);
    EXPECT_EQ(scale.zoom_level, 0);
  }
}

TEST(Editions, ScaleReports) {
  // Only the direct report has a blank before the line end.
  EXPECT_EQ(direct_edition().scale_report(3000000, 3160000),
            "with requested scale=3000000 and actual scale=3160000 \n");
  EXPECT_EQ(scrape_edition().scale_report(3000000, 3000000),
            "with requested scale=3000000 and actual scale=3000000\n");
}

TEST(ScrapeEdition, DefaultSignatureNamesTheImageHost) {
  std::string_view sig = scrape_edition().default_signature;
  EXPECT_EQ(sig, "\"http://" + std::string(build::kImageHost) + "/cs/");
  EXPECT_LE(sig.size(), 39u);
  EXPECT_EQ(direct_edition().default_signature, "");
}

TEST(Editions, VersionNamesTheEditionAndItsHosts) {
  // TILEGRAB_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time. The hosts are read from the build settings, so the test follows whatever hosts are built
  // in.
  EXPECT_EQ(direct_edition().version,
            std::string("tilegrab " TILEGRAB_VERSION " (direct edition)\n"
                        "map agent: ") +
                build::kAgentHost + ", agent ID " + build::kAgentId + "\n");
  EXPECT_EQ(scrape_edition().version,
            std::string("tilegrab " TILEGRAB_VERSION " (scrape edition)\n"
                        "map pages: ") +
                build::kPageHost + ", map images: " + build::kImageHost + "\n");
}

}  // namespace
}  // namespace tilegrab
