/*
 * Checks how an AreaInput becomes four borders or a fault. The tests fill an input, pass it to
 * resolve_area and compare the fault and, for good input, the borders, often to the last bit.
 * Border order is a separate step: resolve_area lets reversed borders through, and
 * check_border_order is then called on its result. A new input has its coordinates and sizes unset
 * and degrees_minutes true, so tests on decimal degrees turn that flag off first.
 */
#include "geo/coverage_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace tilegrab {
namespace {

struct FaultCase {
  const char* name;
  std::function<void(AreaInput&)> set;
  AreaFault fault;
};

TEST(CoverageArea, FaultsOfMissingOrWrongInput) {
  // resolve_area stops at its first fault, so a case expects the earliest one even when later
  // values are missing too. A missing north-south size has no fault of its own: the unset marker
  // is above 40000, so it counts as too large.
  const FaultCase cases[] = {
      {"nothing given", [](AreaInput&) {}, AreaFault::kNoStartLat},
      {"centre point without size",
       [](AreaInput& a) {
         // Without an east-west size the input is read as borders, so this centre is not looked
         // at.
         a.centre_lat = 47;
         a.centre_lon = 1;
       },
       AreaFault::kNoStartLat},
      {"no start longitude", [](AreaInput& a) { a.borders.start_lat = 47; },
       AreaFault::kNoStartLon},
      {"no end latitude",
       [](AreaInput& a) {
         a.borders.start_lat = 47;
         a.borders.start_lon = 1;
       },
       AreaFault::kNoEndLat},
      {"no end longitude",
       [](AreaInput& a) {
         a.borders.start_lat = 47;
         a.borders.start_lon = 1;
         a.borders.end_lat = 48;
       },
       AreaFault::kNoEndLon},
      {"size without centre",
       [](AreaInput& a) { a.east_west_km = a.north_south_km = 100; },
       AreaFault::kNoCentreLat},
      {"centre typed as the marker",
       [](AreaInput& a) {
         a.east_west_km = a.north_south_km = 100;
         // This number equals kUnset, an ordinary double, so typing it cannot be told from giving
         // nothing.
         a.centre_lat = 999999999;
         a.centre_lon = 1;
       },
       AreaFault::kNoCentreLat},
      {"no centre longitude",
       [](AreaInput& a) {
         a.east_west_km = a.north_south_km = 100;
         a.centre_lat = 47;
       },
       AreaFault::kNoCentreLon},
      {"east-west size too large",
       [](AreaInput& a) {
         // The centre is unset here too, but the size limit is checked first.
         a.east_west_km = 40000.5;
         a.north_south_km = 1;
       },
       AreaFault::kTooLarge},
      {"north-south size too large",
       [](AreaInput& a) {
         a.east_west_km = 1;
         a.north_south_km = 40001;
       },
       AreaFault::kTooLarge},
      {"north-south size missing", [](AreaInput& a) { a.east_west_km = 1; },
       AreaFault::kTooLarge},
      {"minutes above sixty in the centre",
       [](AreaInput& a) {
         a.east_west_km = a.north_south_km = 1;
         // Read as 47 degrees 75 minutes, which the conversion refuses.
         a.centre_lat = 47.75;
         a.centre_lon = 1;
       },
       AreaFault::kBadMinutes},
      {"minutes above sixty in the last border",
       [](AreaInput& a) {
         // The first three values convert; only 1.75, 75 minutes, is refused, so the case needs
         // the conversion to reach the fourth value.
         a.borders = {47.30, 1.30, 48.30, 1.75};
       },
       AreaFault::kBadMinutes},
  };
  for (const FaultCase& c : cases) {
    AreaInput input;
    c.set(input);
    EXPECT_EQ(resolve_area(input).fault, c.fault) << c.name;
  }
}

TEST(CoverageArea, BorderOrder) {
  const struct {
    Borders borders;
    AreaFault fault;
  } cases[] = {
      {{47, 1, 48, 2}, AreaFault::kNone},
      {{47, 1, 47, 1}, AreaFault::kNone},  // equal borders pass
      {{48.5, 1, 48, 2}, AreaFault::kStartLatAboveEnd},
      {{48.5, 3, 48, 2}, AreaFault::kStartLatAboveEnd},  // latitude first
      {{47, 3, 48, 2}, AreaFault::kStartLonAboveEnd},
  };
  for (const auto& c : cases)
    EXPECT_EQ(check_border_order(c.borders), c.fault) << c.borders.start_lat;
}

TEST(CoverageArea, NegativeSizesGiveBordersOutOfOrder) {
  AreaInput input;
  input.degrees_minutes = false;
  input.centre_lat = 47;
  input.centre_lon = 1;
  // The half-span takes the sign of the size, about -0.066 degrees here, so the start longitude
  // lands near 1.066 and the end near 0.934.
  input.east_west_km = -5;
  input.north_south_km = 5;
  Area area = resolve_area(input);
  EXPECT_EQ(area.fault, AreaFault::kNone);
  EXPECT_EQ(check_border_order(area.borders), AreaFault::kStartLonAboveEnd);
  // Now both pairs are reversed; latitude is compared first, so its fault hides the longitude's.
  input.north_south_km = -5;
  EXPECT_EQ(check_border_order(resolve_area(input).borders),
            AreaFault::kStartLatAboveEnd);
}

TEST(CoverageArea, CentreModeLaysBordersTheWholeSizeAway) {
  AreaInput input;
  input.degrees_minutes = false;
  input.centre_lat = 47.0;
  input.centre_lon = 1.0;
  // 3000 x 180 / 20074.777 is about 26.9 degrees of latitude, laid off on both sides of 47.
  // Dividing by the cosine of 47 degrees, about 0.682, widens that to about 39.44 degrees of
  // longitude.
  input.east_west_km = input.north_south_km = 3000;
  // Borders given as well are replaced.
  input.borders = {0, 0, 1, 1};
  Area area = resolve_area(input);
  EXPECT_EQ(area.fault, AreaFault::kNone);
  EXPECT_EQ(area.centre_lat, 47.0);
  EXPECT_EQ(area.centre_lon, 1.0);
  EXPECT_EQ(area.borders.start_lat, 20.100572998552902);
  EXPECT_EQ(area.borders.end_lat, 73.8994270014471);
  EXPECT_EQ(area.borders.start_lon, -38.442069339523535);
  EXPECT_EQ(area.borders.end_lon, 40.442069339523535);
}

TEST(CoverageArea, CentreNearThePoleIsNeitherClampedNorWrapped) {
  AreaInput input;
  input.degrees_minutes = false;
  input.centre_lat = 89;
  input.centre_lon = 0;
  // The latitude half-span is about 8.97 degrees, which carries the end past 90. The cosine of 89
  // degrees is about 0.0175, so the longitude half-span would be near 514 and is cut to 360.
  input.east_west_km = input.north_south_km = 1000;
  Area area = resolve_area(input);
  EXPECT_EQ(area.fault, AreaFault::kNone);
  EXPECT_EQ(area.borders.start_lat, 80.03352433285097);
  EXPECT_EQ(area.borders.end_lat, 97.96647566714903);
  EXPECT_EQ(area.borders.start_lon, -360.0);
  EXPECT_EQ(area.borders.end_lon, 360.0);
}

TEST(CoverageArea, CentreInDegreesAndMinutesIsConvertedFirst) {
  AreaInput input;
  input.centre_lat = 47.30;
  input.centre_lon = 8.15;
  input.east_west_km = 40000;  // the limit itself passes
  input.north_south_km = 0;    // borders on the centre
  Area area = resolve_area(input);
  EXPECT_EQ(area.fault, AreaFault::kNone);
  // 47 degrees 30 minutes comes out just below 47.5: the rounding of the conversion is part of the
  // expected value.
  EXPECT_EQ(area.centre_lat, 47.49999999999999);
  EXPECT_EQ(area.centre_lon, 8.25);
  EXPECT_EQ(area.borders.start_lat, area.centre_lat);
  EXPECT_EQ(area.borders.end_lat, area.centre_lat);
  // The half-span is capped at 360.
  EXPECT_EQ(area.borders.start_lon, area.centre_lon - 360.0);
  EXPECT_EQ(area.borders.end_lon, area.centre_lon + 360.0);
}

TEST(CoverageArea, BordersInDegreesAndMinutesAreConverted) {
  AreaInput input;
  // The sign covers the minutes too: -8.45 is minus 8 degrees 45 minutes, so about -8.75 and not
  // -7.25.
  input.borders = {47.30, -8.45, 47.30, -8.45};
  Area area = resolve_area(input);
  EXPECT_EQ(area.fault, AreaFault::kNone);
  EXPECT_EQ(area.borders.start_lat, 47.49999999999999);
  EXPECT_EQ(area.borders.start_lon, -8.749999999999998);
  EXPECT_EQ(area.borders.end_lat, 47.49999999999999);
  EXPECT_EQ(area.borders.end_lon, -8.749999999999998);
}

TEST(CoverageArea, DecimalDegreesAreUsedAsTyped) {
  AreaInput input;
  // With the flag left true, 47.75 would mean 75 minutes and be refused.
  input.degrees_minutes = false;
  input.borders = {47.75, 1, 48.75, 2};
  Area area = resolve_area(input);
  EXPECT_EQ(area.fault, AreaFault::kNone);
  EXPECT_EQ(area.borders.start_lat, 47.75);
  EXPECT_EQ(area.borders.end_lat, 48.75);
}

TEST(CoverageArea, NanSizesPassOnAsNanBorders) {
  // nan is above no limit; the borders it gives are neither below nor
  // above anything, so the checks pass and the grid finds no tile in them.
  AreaInput input;
  input.degrees_minutes = false;
  input.centre_lat = 47;
  input.centre_lon = 1;
  // Nan differs from kUnset, so the input still counts as centre mode, and nan > 360 is false, so
  // the cap on the longitude half-span leaves it as it is.
  input.east_west_km = input.north_south_km =
      std::numeric_limits<double>::quiet_NaN();
  Area area = resolve_area(input);
  EXPECT_EQ(area.fault, AreaFault::kNone);
  EXPECT_EQ(check_border_order(area.borders), AreaFault::kNone);
  EXPECT_TRUE(std::isnan(area.borders.start_lat));
  EXPECT_TRUE(std::isnan(area.borders.end_lon));
}

}  // namespace
}  // namespace tilegrab
