#include "tools/overview/footprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace overview {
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

TEST(EditionForSize, KnowsTheImageSizesOfBothEditions) {
  ASSERT_NE(edition_for_size(1332, 1332), nullptr);
  EXPECT_STREQ(edition_for_size(1332, 1332)->name, "direct");
  EXPECT_EQ(edition_for_size(1332, 1332)->multiplier, 1.0);
  ASSERT_NE(edition_for_size(1998, 1998), nullptr);
  EXPECT_STREQ(edition_for_size(1998, 1998)->name, "direct");
  EXPECT_EQ(edition_for_size(1998, 1998)->multiplier, 1.5);
  ASSERT_NE(edition_for_size(900, 900), nullptr);
  EXPECT_STREQ(edition_for_size(900, 900)->name, "scrape");
  EXPECT_EQ(edition_for_size(900, 900)->step_unit, 1e-06);
  for (auto [w, h] : {std::pair{900, 1332},
                      {1332, 900},
                      {500, 300},
                      {0, 0},
                      {-900, -900},
                      {1000000, 1000000}})
    EXPECT_EQ(edition_for_size(w, h), nullptr) << w << "x" << h;
}

// The grid steps from one tile to the next are its footprint less the
// overlap: a tenth in latitude, and in longitude a tenth (scrape edition,
// and the direct edition's high resolution) or 15% (the direct edition's
// 1332 pixels).  The steps here are those tilegrab walks for 47 to 48 N,
// 8 to 9 E at 1:300000.
TEST(Footprint, IsTheGridStepBeforeTheOverlapIsTakenOff) {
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
    Box box;
    std::string reason;
    ASSERT_TRUE(footprint(c.tile, &box, &reason)) << reason;
    EXPECT_NEAR((box.north - box.south) * 0.9, c.lat_step, 1e-12) << c.tile.lat;
    EXPECT_NEAR((box.east - box.west) * (1 - c.lon_overlap), c.lon_step, 1e-4)
        << c.tile.lat;
    EXPECT_NEAR((box.north + box.south) / 2, c.tile.lat, 1e-12);
    EXPECT_NEAR((box.east + box.west) / 2, c.tile.lon, 1e-12);
  }
}

TEST(Footprint, GrowsWithScaleResolutionAndLatitude) {
  Box low, high, wide, south, north;
  std::string reason;
  ASSERT_TRUE(footprint(entry(197500, 1332, 47, 8), &low, &reason));
  ASSERT_TRUE(footprint(entry(197500, 1998, 47, 8), &high, &reason));
  ASSERT_TRUE(footprint(entry(395000, 1332, 47, 8), &wide, &reason));
  EXPECT_DOUBLE_EQ(high.north - high.south, 1.5 * (low.north - low.south));
  EXPECT_DOUBLE_EQ(wide.east - wide.west, 2 * (low.east - low.west));
  // d = 197500 x 2.8e-6 = 0.553 degrees.
  EXPECT_NEAR(low.north - low.south, 0.553 * 1.2, 1e-12);
  EXPECT_NEAR(low.east - low.west, 0.553 * 1.25 / std::cos(47 * kPi / 180),
              1e-12);

  // The same east-west size on either side of the equator.
  ASSERT_TRUE(footprint(entry(300000, 900, -60, -8), &south, &reason));
  ASSERT_TRUE(footprint(entry(300000, 900, 60, -8), &north, &reason));
  EXPECT_NEAR(south.east - south.west, north.east - north.west, 1e-12);
  EXPECT_NEAR(north.east - north.west, 0.45 * 1.25 * 2, 1e-9);
}

TEST(Footprint, RefusesWhatCannotBePlaced) {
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
  };
  for (const Case& c : cases) {
    Box box{1, 2, 3, 4};
    std::string reason;
    EXPECT_FALSE(footprint(c.tile, &box, &reason)) << c.tile.lat;
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(box.south, 1);
  }
}

TEST(Include, WidensTheExtentToHoldEachBox) {
  Box extent{46, 47, 7, 8};
  include(&extent, Box{46.5, 48, 7.5, 7.8});
  include(&extent, Box{45, 46.5, 6, 7.5});
  EXPECT_EQ(extent.south, 45);
  EXPECT_EQ(extent.north, 48);
  EXPECT_EQ(extent.west, 6);
  EXPECT_EQ(extent.east, 8);
}

}  // namespace
}  // namespace overview
