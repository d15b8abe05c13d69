/*
 * Checks the rules for positions at and past the edges of the earth: which longitudes are wrapped,
 * which tiles are dropped and counted, and which areas have no row on it. Several cases sit
 * exactly on 90 or 180 degrees, or hold nan or infinity.
 */
#include "geo/on_earth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tilegrab {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(OnEarth, LongitudesAreBroughtIntoRangeByWholeTurns) {
  // The nearest whole number of turns is taken off: 546.665 is about 1.52 turns, so two go, and
  // 546.665 - 720 = -173.335.
  const struct {
    double lon;
    double wrapped;
  } cases[] = {
      {0.0, 0.0},       {8.5, 8.5},          {180.0, 180.0},
      {-180.0, -180.0}, {186.665, -173.335}, {546.665, -173.335},
      {-190.0, 170.0},  {-546.665, 173.335}, {360.0, 0.0},
      {720.25, 0.25},   {-359.5, 0.5},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(wrapped_longitude(c.lon), c.wrapped, 1e-9) << c.lon;
    EXPECT_GE(wrapped_longitude(c.lon), -180.0) << c.lon;
    EXPECT_LE(wrapped_longitude(c.lon), 180.0) << c.lon;
  }
  // Within the range nothing changes, not even by rounding.
  EXPECT_EQ(wrapped_longitude(179.99999999999997), 179.99999999999997);
  // nan equals nothing, itself included, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(wrapped_longitude(kNan)));
}

TEST(OnEarth, TilesBeyondThePolesAreLeftOutAndOthersWrapped) {
  const std::vector<GeoPoint> laid = {
      {47.0, 8.0},   {90.0, 8.0},    {94.9103, 6.9712},
      {-91.0, 10.0}, {-89.5, 200.0}, {0.0, -181.0},
      {kNan, 1.0},   {1.0, kInf},    {-90.0, -180.0}};
  TilesOnEarth fit = tiles_on_earth(laid);
  // Left out are 94.9103, -91, the nan latitude and the infinite longitude; moved are 200 to -160
  // and -181 to 179. A centre exactly on 90, -90 or -180 stays as it is.
  EXPECT_EQ(fit.left_out, 4u);
  EXPECT_EQ(fit.moved, 2u);
  // Ends the test on a wrong count, since the lines below index up to 4.
  ASSERT_EQ(fit.tiles.size(), 5u);
  EXPECT_EQ(fit.tiles[0].lat, 47.0);
  EXPECT_EQ(fit.tiles[0].lon, 8.0);
  EXPECT_EQ(fit.tiles[1].lat, 90.0);
  EXPECT_EQ(fit.tiles[2].lat, -89.5);
  EXPECT_NEAR(fit.tiles[2].lon, -160.0, 1e-12);
  EXPECT_NEAR(fit.tiles[3].lon, 179.0, 1e-12);
  EXPECT_EQ(fit.tiles[4].lat, -90.0);
  EXPECT_EQ(fit.tiles[4].lon, -180.0);
}

TEST(OnEarth, AnAreaBeyondThePoles) {
  const struct {
    // In the order start latitude, start longitude, end latitude, end longitude.
    Borders borders;
    bool beyond;
  } cases[] = {
      {{47.0, 8.0, 48.0, 9.0}, false},
      {{90.5, 8.0, 91.0, 9.0}, true},
      {{3e9, -1e10, 3000000000.5, 1.0}, true},
      {{-92.0, 8.0, -90.0, 9.0}, true},   // rows stop below -90
      {{-92.0, 8.0, -89.0, 9.0}, false},  // a row may reach the earth
      {{89.0, 8.0, 95.0, 9.0}, false},
      {{90.0, 8.0, 91.0, 9.0}, false},  // a row on the pole
      // No tile at all: nothing to refuse.
      {{95.0, 8.0, 95.0, 9.0}, false},
      {{95.0, 9.0, 96.0, 9.0}, false},
      {{kNan, 8.0, 96.0, 9.0}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lies_beyond_the_poles(c.borders), c.beyond)
        << c.borders.start_lat << " " << c.borders.end_lat;
}

}  // namespace
}  // namespace tilegrab
