#include "geo/footprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "geo/tile_grid.h"

namespace tilegrab {
namespace {

constexpr double kPi = 3.141592653589793;

IndexEntry entry(int scale, int size, double lat, double lon) {
  IndexEntry e;
  e.name = "tile.png";
  e.scale = scale;
  e.width = size;
  e.height = size;
  e.lat = lat;
  e.lon = lon;
  return e;
}

TEST(TileShapeForSize, KnowsTheImageSizesOfBothEditions) {
  struct Case {
    int size;
    const char* edition;
    double multiplier;
    double degrees_per_scale_unit;
    double height_factor;
  };
  const Case cases[] = {
      {1332, "direct", 1.0, 2.8e-06, 1.2},
      {1998, "direct", 1.5, 2.8e-06, 1.2},
      {900, "scrape", 1.5, 1e-06, 1000.0 / 780.0},
  };
  for (const Case& c : cases) {
    const TileShape* shape = tile_shape_for_size(c.size, c.size);
    ASSERT_NE(shape, nullptr) << c.size;
    EXPECT_EQ(shape->edition, c.edition);
    EXPECT_EQ(shape->image_size, c.size);
    EXPECT_EQ(shape->resolution_multiplier, c.multiplier);
    EXPECT_EQ(shape->degrees_per_scale_unit, c.degrees_per_scale_unit);
    EXPECT_EQ(shape->height_factor, c.height_factor);
  }
  for (auto [w, h] : {std::pair{900, 1332},
                      {1332, 900},
                      {500, 300},
                      {0, 0},
                      {-900, -900},
                      {1000000, 1000000}})
    EXPECT_EQ(tile_shape_for_size(w, h), nullptr) << w << "x" << h;
}

// A grid as the walk lays it: its step base, its latitude step, how tall
// a tile's ground is in step bases, and the overlap dividers.
struct Grid {
  double step_base;
  double lat_step;
  double lat_factor;
  double lat_divider;
  double lon_divider;
};

// The rows of the direct service's grid lie 1.2 step bases less the
// overlap apart, a scraped one's 1000 / 780.
Grid direct_grid(double step_base, double lon_divider = 10) {
  return {step_base, (step_base - step_base / 10) * 1.2, 1.2, 10, lon_divider};
}

Grid scrape_grid(double step_base) {
  double m = step_base * 1000.0;
  return {step_base, (m - m / 10) / 780.0, 1000.0 / 780.0, 10, 10};
}

TEST(TileFootprint, IsTheTileStepWithoutTheOverlap) {
  struct Case {
    const char* name;
    Grid grid;
  };
  const Case cases[] = {
      {"direct, multiplier 1.0, at the actual scale 197500",
       direct_grid(197500 * 2.8e-06, 10.0 / 1.5)},
      {"direct, multiplier 1.5", direct_grid(197500 * 2.8e-06 * 1.5)},
      {"scrape at the scale 300000", scrape_grid(300000 * 1e-06 * 1.5)},
  };
  for (const Case& c : cases) {
    for (double lat : {0.0, 47.0, -33.8, 80.0}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(lat));
      const Grid& g = c.grid;
      GeoRect r = tile_footprint(g.step_base, g.lat_factor, lat, 8.5);
      double height = r.north - r.south;
      double width = r.east - r.west;
      EXPECT_NEAR(height - height / g.lat_divider, g.lat_step, 1e-12);
      EXPECT_NEAR(width - width / g.lon_divider,
                  longitude_step(g.step_base, g.lon_divider, lat), 1e-12);
      EXPECT_NEAR((r.north + r.south) / 2, lat, 1e-12);
      EXPECT_NEAR((r.east + r.west) / 2, 8.5, 1e-12);
    }
  }
}

// The grid steps from one tile to the next are its footprint less the
// overlap: a tenth in latitude, and in longitude a tenth (scrape edition,
// and the direct edition's high resolution) or 15% (the direct edition's
// 1332 pixels).  The steps here are those tilegrab walks for 47 to 48 N,
// 8 to 9 E at 1:300000.
TEST(IndexedTileFootprint, IsTheGridStepBeforeTheOverlapIsTakenOff) {
  struct Case {
    IndexEntry tile;
    double lat_step;  // to the next row
    double lon_step;  // to the next tile of the row
    double lon_overlap;
  };
  const Case cases[] = {
      // Scrape edition, snapped scale 300000.
      {entry(300000, 900, 47.0, 8.0), 0.5192307692307692, 8.7423 - 8.0, 0.1},
      {entry(300000, 900, 47.5192, 8.0), 0.5192307692307692, 8.7496 - 8.0, 0.1},
      // Direct edition, actual scale 197500.
      {entry(197500, 1332, 47.0, 8.0), 0.59724, 8.8615 - 8.0, 0.15},
      {entry(197500, 1332, 47.5972, 8.0), 0.59724, 8.8713 - 8.0, 0.15},
  };
  for (const Case& c : cases) {
    std::string reason;
    std::optional<GeoRect> box = indexed_tile_footprint(c.tile, &reason);
    ASSERT_TRUE(box) << reason;
    EXPECT_NEAR((box->north - box->south) * 0.9, c.lat_step, 1e-12)
        << c.tile.lat;
    EXPECT_NEAR((box->east - box->west) * (1 - c.lon_overlap), c.lon_step, 1e-4)
        << c.tile.lat;
    EXPECT_NEAR((box->north + box->south) / 2, c.tile.lat, 1e-12);
    EXPECT_NEAR((box->east + box->west) / 2, c.tile.lon, 1e-12);
  }
}

TEST(IndexedTileFootprint, GrowsWithScaleResolutionAndLatitude) {
  std::string reason;
  auto ground = [&](int scale, int size, double lat, double lon) {
    std::optional<GeoRect> box =
        indexed_tile_footprint(entry(scale, size, lat, lon), &reason);
    EXPECT_TRUE(box) << reason;
    return box.value_or(GeoRect{});
  };
  GeoRect low = ground(197500, 1332, 47, 8);
  GeoRect high = ground(197500, 1998, 47, 8);
  GeoRect wide = ground(395000, 1332, 47, 8);
  EXPECT_DOUBLE_EQ(high.north - high.south, 1.5 * (low.north - low.south));
  EXPECT_DOUBLE_EQ(wide.east - wide.west, 2 * (low.east - low.west));
  // d = 197500 x 2.8e-6 = 0.553 degrees.
  EXPECT_NEAR(low.north - low.south, 0.553 * 1.2, 1e-12);
  EXPECT_NEAR(low.east - low.west, 0.553 * 1.25 / std::cos(47 * kPi / 180),
              1e-12);

  // The same east-west size on either side of the equator.
  GeoRect south = ground(300000, 900, -60, -8);
  GeoRect north = ground(300000, 900, 60, -8);
  EXPECT_NEAR(south.east - south.west, north.east - north.west, 1e-12);
  EXPECT_NEAR(north.east - north.west, 0.45 * 1.25 * 2, 1e-9);

  // Near a pole a coarse tile spans most of the earth's longitudes, and
  // reaches a little beyond the pole, and is still placed.
  GeoRect polar = ground(3000000, 900, -89, 8);
  EXPECT_NEAR(polar.east - polar.west, 4.5 * 1.25 / std::cos(89 * kPi / 180),
              1e-9);
  EXPECT_LT(polar.south, -90);
}

TEST(IndexedTileFootprint, RefusesWhatCannotBePlaced) {
  const double huge = std::numeric_limits<double>::max();
  struct Case {
    IndexEntry tile;
    const char* reason;
  };
  const Case cases[] = {
      {entry(300000, 640, 47, 8),
       "image size 640x640 is none that tilegrab writes (900, 1332 or 1998 "
       "square)"},
      // Too far out for a tile's extent to show in doubles.
      {entry(300000, 900, 1e17, 8),
       "the tile's ground cannot be worked out at this place"},
      {entry(300000, 900, 47, 1e17),
       "the tile's ground cannot be worked out at this place"},
      {entry(2000000000, 900, 47, huge),
       "the tile's ground cannot be worked out at this place"},
      // Nowhere on the earth, or more of it than there is.
      {entry(300000, 900, 147.2, 8), "latitude 147.2 lies beyond the poles"},
      {entry(300000, 900, -90.000001, 8),
       "latitude -90.000001 lies beyond the poles"},
      {entry(300000, 900, 89.9999999, 8),
       "the tile's ground, 3.223e+08 by 0.5769 degrees, is larger than the "
       "earth's"},
      {entry(2000000000, 1332, 0, 8),
       "the tile's ground, 7000 by 6720 degrees, is larger than the earth's"},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(indexed_tile_footprint(c.tile, &reason)) << c.tile.lat;
    EXPECT_EQ(reason, c.reason);
  }
}

}  // namespace
}  // namespace tilegrab
