#include "geo/coverage_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "core/run_end.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

constexpr int kReturned = -1;

struct Outcome {
  std::string out;
  int status = kReturned;
};

Outcome resolve(RunSettings& s) {
  testing::FakeWorld world;
  Outcome outcome;
  try {
    resolve_coverage_area(s, world);
  } catch (const RunEnded& end) {
    outcome.status = end.status;
  }
  outcome.out = world.out;
  return outcome;
}

const std::string kBorderHeader =
    "Downloading in directory: maps/  maps which cover area between "
    "borders:\n";

std::string centre_header(const std::string& size) {
  return "Downloading in directory: maps/  maps which cover area: " + size +
         "km. with Centralpoint:\n";
}

struct Refusal {
  const char* name;
  std::function<void(RunSettings&)> set;
  std::string out;
  int status;
};

TEST(CoverageArea, RefusesMissingOrWrongInput) {
  const Refusal cases[] = {
      {"nothing given", [](RunSettings&) {},
       kBorderHeader + "\n*** Please add Start Latitude:  -start-lat D\n", 10},
      {"centre point without size",
       [](RunSettings& s) {
         s._lat = 47;
         s._lon = 1;
       },
       kBorderHeader + "\n*** Please add Start Latitude:  -start-lat D\n", 10},
      {"no start longitude", [](RunSettings& s) { s._slat = 47; },
       kBorderHeader + "\n*** Please add Start Longitude:  -start-lon D\n", 11},
      {"no end latitude",
       [](RunSettings& s) {
         s._slat = 47;
         s._slon = 1;
       },
       kBorderHeader + "\n*** Please add End Latitude:  -end-lat D\n", 12},
      {"no end longitude",
       [](RunSettings& s) {
         s._slat = 47;
         s._slon = 1;
         s._endlat = 48;
       },
       kBorderHeader + "\n*** Please add End Longitude:  -end-lon D\n", 13},
      {"size without centre", [](RunSettings& s) { s._areax = s._areay = 100; },
       centre_header("100x100") +
           "\n*** Please add Central point Latitude:  -la D\n",
       8},
      {"centre typed as the marker",
       [](RunSettings& s) {
         s._areax = s._areay = 100;
         s._lat = 999999999;
         s._lon = 1;
       },
       centre_header("100x100") +
           "\n*** Please add Central point Latitude:  -la D\n",
       8},
      {"no centre longitude",
       [](RunSettings& s) {
         s._areax = s._areay = 100;
         s._lat = 47;
       },
       centre_header("100x100") +
           "\n*** Please add Central point Longitude:  -lo D\n",
       9},
      {"east-west size too large",
       [](RunSettings& s) {
         s._areax = 40000.5;
         s._areay = 1;
       },
       centre_header("40000x1") + "\n*** Too large coverege area. \n", 14},
      {"north-south size too large",
       [](RunSettings& s) {
         s._areax = 1;
         s._areay = 40001;
       },
       centre_header("1x40001") + "\n*** Too large coverege area. \n", 14},
      {"north-south size missing", [](RunSettings& s) { s._areax = 1; },
       centre_header("1x999999999") + "\n*** Too large coverege area. \n", 14},
      {"minutes above sixty in the centre",
       [](RunSettings& s) {
         s._areax = s._areay = 1;
         s._lat = 47.75;
         s._lon = 1;
       },
       centre_header("1x1") +
           "\n*** Bad coordinates format. Use -f Dd switch for degrease only "
           "format: DD.dddd. \n",
       7},
      {"negative sizes",
       [](RunSettings& s) {
         s._areax = s._areay = -5;
         s._lat = 47;
         s._lon = 1;
         s.inmin = false;
       },
       centre_header("-5x-5") + "  Longitude=1.000, Latitude=47.000    " +
           "*** Error  start latitude must be lower then end latitude.\n",
       14},
      {"negative east-west size",
       [](RunSettings& s) {
         s._areax = -5;
         s._areay = 5;
         s._lat = 47;
         s._lon = 1;
         s.inmin = false;
       },
       centre_header("-5x5") + "  Longitude=1.000, Latitude=47.000    " +
           "*** Error  start longitude must be lower then end longitude.\n",
       15},
      {"start latitude above end",
       [](RunSettings& s) {
         s._slat = 48.5;
         s._slon = 1;
         s._endlat = 48;
         s._endlon = 2;
         s.inmin = false;
       },
       kBorderHeader +
           "  Start Latitude=48.500,  Start Longitude=1.000 End "
           "Latitude=48.000 End Longitude=2.000    " +
           "*** Error  start latitude must be lower then end latitude.\n",
       14},
      {"start longitude above end",
       [](RunSettings& s) {
         s._slat = 47;
         s._slon = 3;
         s._endlat = 48;
         s._endlon = 2;
         s.inmin = false;
       },
       kBorderHeader +
           "  Start Latitude=47.000,  Start Longitude=3.000 End "
           "Latitude=48.000 End Longitude=2.000    " +
           "*** Error  start longitude must be lower then end longitude.\n",
       15},
  };
  for (const Refusal& c : cases) {
    RunSettings s;
    c.set(s);
    Outcome outcome = resolve(s);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.out, c.out) << c.name;
  }
}

TEST(CoverageArea, ConvertsBordersInOrderUntilTheFirstBadOne) {
  RunSettings s;
  s._slat = 47.30;
  s._slon = 1.30;
  s._endlat = 48.30;
  s._endlon = 1.75;
  Outcome outcome = resolve(s);
  EXPECT_EQ(outcome.status, 7);
  EXPECT_EQ(s._slat, 47.49999999999999);
  EXPECT_EQ(s._slon, 1.5);
  EXPECT_EQ(s._endlat, 48.49999999999999);
  EXPECT_EQ(s._endlon, 1.75);  // refused, left as typed
}

TEST(CoverageArea, CentreModeLaysBordersTheWholeSizeAway) {
  RunSettings s;
  s.inmin = false;
  s._lat = 47.0;
  s._lon = 1.0;
  s._areax = s._areay = 3000;
  // Borders given as well are replaced.
  s._slat = s._slon = 0;
  s._endlat = s._endlon = 1;
  Outcome outcome = resolve(s);
  EXPECT_EQ(outcome.status, kReturned);
  EXPECT_EQ(outcome.out, centre_header("3000x3000") +
                             "  Longitude=1.000, Latitude=47.000    ");
  EXPECT_EQ(s._slat, 20.100572998552902);
  EXPECT_EQ(s._endlat, 73.8994270014471);
  EXPECT_EQ(s._slon, -38.442069339523535);
  EXPECT_EQ(s._endlon, 40.442069339523535);
}

TEST(CoverageArea, CentreNearThePoleIsNeitherClampedNorWrapped) {
  RunSettings s;
  s.inmin = false;
  s._lat = 89;
  s._lon = 0;
  s._areax = s._areay = 1000;
  EXPECT_EQ(resolve(s).status, kReturned);
  EXPECT_EQ(s._slat, 80.03352433285097);
  EXPECT_EQ(s._endlat, 97.96647566714903);
  EXPECT_EQ(s._slon, -360.0);
  EXPECT_EQ(s._endlon, 360.0);
}

TEST(CoverageArea, CentreInDegreesAndMinutesIsConvertedFirst) {
  RunSettings s;
  s._lat = 47.30;
  s._lon = 8.15;
  s._areax = 40000;  // the limit itself passes
  s._areay = 0;      // borders on the centre
  Outcome outcome = resolve(s);
  EXPECT_EQ(outcome.status, kReturned);
  EXPECT_EQ(outcome.out, centre_header("40000x0") +
                             "  Longitude=8.250, Latitude=47.500    ");
  EXPECT_EQ(s._slat, s._lat);
  EXPECT_EQ(s._endlat, s._lat);
  EXPECT_EQ(s._lat, 47.49999999999999);
  EXPECT_EQ(s._slon, s._lon - 360.0);  // half-span capped at 360
  EXPECT_EQ(s._endlon, s._lon + 360.0);
}

TEST(CoverageArea, EqualBordersPass) {
  RunSettings s;
  s._slat = s._endlat = 47.30;
  s._slon = s._endlon = -8.45;
  Outcome outcome = resolve(s);
  EXPECT_EQ(outcome.status, kReturned);
  EXPECT_EQ(outcome.out, kBorderHeader +
                             "  Start Latitude=47.500,  Start Longitude=-8.750 "
                             "End Latitude=47.500 End Longitude=-8.750    ");
}

TEST(CoverageArea, DecimalDegreesAreUsedAsTyped) {
  RunSettings s;
  s.inmin = false;
  s._slat = 47.75;
  s._slon = 1;
  s._endlat = 48.75;
  s._endlon = 2;
  EXPECT_EQ(resolve(s).status, kReturned);
  EXPECT_EQ(s._slat, 47.75);
  EXPECT_EQ(s._endlat, 48.75);
}

TEST(CoverageArea, NanSizesPassOnAsNanBorders) {
  // nan is above no limit; the borders it gives are neither below nor
  // above anything, so the checks pass and the grid finds no tile in them.
  RunSettings s;
  s.inmin = false;
  s._lat = 47;
  s._lon = 1;
  s._areax = s._areay = std::numeric_limits<double>::quiet_NaN();
  Outcome outcome = resolve(s);
  EXPECT_EQ(outcome.status, kReturned);
  EXPECT_EQ(outcome.out, centre_header("nanxnan") +
                             "  Longitude=1.000, Latitude=47.000    ");
  EXPECT_TRUE(std::isnan(s._slat));
  EXPECT_TRUE(std::isnan(s._endlon));
}

}  // namespace
}  // namespace tilegrab
