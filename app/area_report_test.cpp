/*
 * Pins down the exact text, exit status and borders that report_coverage_area gives for good and
 * bad requests. Requests go through one helper, which runs them against a fresh fake world and
 * collects what was printed, how the call ended and what it returned. Refusals are driven from a
 * table, accepted areas from separate tests. The expected texts include the header, so they also
 * show at which step a request was refused.
 */
#include "app/area_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

using testing::kReturned;

// What one call left behind. A status of kReturned means it came back instead of ending the run;
// after a refusal the area keeps its default value, since the assignment was not reached.
struct Outcome {
  std::string out;
  int status = kReturned;
  ReportedArea area;
};

Outcome report(const RunRequest& request) {
  testing::FakeWorld world;
  Outcome outcome;
  // The area is stored from inside the lambda because ended_with hands back just the status.
  outcome.status = testing::ended_with(
      [&] { outcome.area = report_coverage_area(request, world); });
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

// One request to be refused: set changes a fresh request, and out is the whole expected output,
// compared from the header on.
struct Refusal {
  const char* name;
  std::function<void(RunRequest&)> set;
  std::string out;
  int status;
};

TEST(AreaReport, EachFaultWithItsMessageAndStatus) {
  const Refusal cases[] = {
      {"nothing given", [](RunRequest&) {},
       kBorderHeader + "\n*** Please add Start Latitude:  -start-lat D\n", 10},
      {"centre point without size",
       [](RunRequest& s) {
         // A centre alone does not select centre mode. Without a size the request is read as
         // borders, and the first one missing is the start latitude.
         s.centre_lat = 47;
         s.centre_lon = 1;
       },
       kBorderHeader + "\n*** Please add Start Latitude:  -start-lat D\n", 10},
      {"no start longitude", [](RunRequest& s) { s.start_lat = 47; },
       kBorderHeader + "\n*** Please add Start Longitude:  -start-lon D\n", 11},
      {"no end latitude",
       [](RunRequest& s) {
         s.start_lat = 47;
         s.start_lon = 1;
       },
       kBorderHeader + "\n*** Please add End Latitude:  -end-lat D\n", 12},
      {"no end longitude",
       [](RunRequest& s) {
         s.start_lat = 47;
         s.start_lon = 1;
         s.end_lat = 48;
       },
       kBorderHeader + "\n*** Please add End Longitude:  -end-lon D\n", 13},
      {"size without centre",
       [](RunRequest& s) { s.area_east_west_km = s.area_north_south_km = 100; },
       centre_header("100x100") +
           "\n*** Please add Central point Latitude:  -la D\n",
       8},
      {"centre typed as the marker",
       [](RunRequest& s) {
         s.area_east_west_km = s.area_north_south_km = 100;
         // Has the same effect as leaving the latitude out, because an unset value is an ordinary
         // number and not a separate state.
         s.centre_lat = 999999999;
         s.centre_lon = 1;
       },
       centre_header("100x100") +
           "\n*** Please add Central point Latitude:  -la D\n",
       8},
      {"no centre longitude",
       [](RunRequest& s) {
         s.area_east_west_km = s.area_north_south_km = 100;
         s.centre_lat = 47;
       },
       centre_header("100x100") +
           "\n*** Please add Central point Longitude:  -lo D\n",
       9},
      {"east-west size too large",
       [](RunRequest& s) {
         // The header's %.0f rounds this exact half to the even 40000, so the printed size looks
         // allowed while 40000.5 is refused. No centre is given either: the size is judged before
         // the centre.
         s.area_east_west_km = 40000.5;
         s.area_north_south_km = 1;
       },
       centre_header("40000x1") + "\n*** Too large coverege area. \n", 14},
      {"north-south size too large",
       [](RunRequest& s) {
         s.area_east_west_km = 1;
         s.area_north_south_km = 40001;
       },
       centre_header("1x40001") + "\n*** Too large coverege area. \n", 14},
      {"north-south size missing",
       [](RunRequest& s) { s.area_east_west_km = 1; },
       centre_header("1x999999999") + "\n*** Too large coverege area. \n", 14},
      {"minutes above sixty in the centre",
       [](RunRequest& s) {
         s.area_east_west_km = s.area_north_south_km = 1;
         // Read as 47 degrees and 75 minutes, since a fresh request is in degrees and minutes.
         s.centre_lat = 47.75;
         s.centre_lon = 1;
       },
       centre_header("1x1") +
           "\n*** Bad coordinates format. Use -f Dd switch for degrease only "
           "format: DD.dddd. \n",
       7},
      {"negative sizes",
       [](RunRequest& s) {
         // Negative sizes put both pairs of borders the wrong way round; latitude is compared
         // first, so its message is the one printed.
         s.area_east_west_km = s.area_north_south_km = -5;
         s.centre_lat = 47;
         s.centre_lon = 1;
         s.degrees_minutes = false;
       },
       centre_header("-5x-5") + "  Longitude=1.000, Latitude=47.000    " +
           "*** Error  start latitude must be lower then end latitude.\n",
       14},
      {"negative east-west size",
       [](RunRequest& s) {
         // With 5 km north to south the latitudes are in order, and the check gets as far as the
         // longitudes.
         s.area_east_west_km = -5;
         s.area_north_south_km = 5;
         s.centre_lat = 47;
         s.centre_lon = 1;
         s.degrees_minutes = false;
       },
       centre_header("-5x5") + "  Longitude=1.000, Latitude=47.000    " +
           "*** Error  start longitude must be lower then end longitude.\n",
       15},
      {"start latitude above end",
       [](RunRequest& s) {
         s.start_lat = 48.5;
         s.start_lon = 1;
         s.end_lat = 48;
         s.end_lon = 2;
         s.degrees_minutes = false;
       },
       kBorderHeader +
           "  Start Latitude=48.500,  Start Longitude=1.000 End "
           "Latitude=48.000 End Longitude=2.000    " +
           "*** Error  start latitude must be lower then end latitude.\n",
       14},
      {"start longitude above end",
       [](RunRequest& s) {
         s.start_lat = 47;
         s.start_lon = 3;
         s.end_lat = 48;
         s.end_lon = 2;
         s.degrees_minutes = false;
       },
       kBorderHeader +
           "  Start Latitude=47.000,  Start Longitude=3.000 End "
           "Latitude=48.000 End Longitude=2.000    " +
           "*** Error  start longitude must be lower then end longitude.\n",
       15},
  };
  for (const Refusal& c : cases) {
    RunRequest s;
    c.set(s);
    Outcome outcome = report(s);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.out, c.out) << c.name;
  }
}

TEST(AreaReport, CoordinateLinesAndBorders) {
  RunRequest centre;
  centre.degrees_minutes = false;
  centre.centre_lat = 47.0;
  centre.centre_lon = 1.0;
  centre.area_east_west_km = centre.area_north_south_km = 3000;
  Outcome outcome = report(centre);
  EXPECT_EQ(outcome.status, kReturned);
  EXPECT_EQ(outcome.out, centre_header("3000x3000") +
                             "  Longitude=1.000, Latitude=47.000    ");
  // The line returned is the line printed, for later scales to repeat.
  EXPECT_EQ(outcome.area.coordinate_line,
            "  Longitude=1.000, Latitude=47.000    ");
  // Compared to the last digit. The start latitude is about 26.9 degrees from the centre and the
  // end longitude about 39.4, although both sizes are 3000 km: a degree of longitude is shorter at
  // 47 north.
  EXPECT_EQ(outcome.area.borders.start_lat, 20.100572998552902);
  EXPECT_EQ(outcome.area.borders.end_lon, 40.442069339523535);

  RunRequest borders;
  // Equal borders pass, as only a start above its end is refused. In minutes, 47.30 becomes 47 +
  // 30/60 = 47.5 and -8.45 becomes -(8 + 45/60) = -8.75.
  borders.start_lat = borders.end_lat = 47.30;
  borders.start_lon = borders.end_lon = -8.45;
  outcome = report(borders);
  EXPECT_EQ(outcome.status, kReturned);
  EXPECT_EQ(outcome.out, kBorderHeader +
                             "  Start Latitude=47.500,  Start Longitude=-8.750 "
                             "End Latitude=47.500 End Longitude=-8.750    ");
  EXPECT_EQ(kBorderHeader + outcome.area.coordinate_line, outcome.out);
  EXPECT_EQ(outcome.area.borders.start_lat, 47.49999999999999);
  EXPECT_EQ(outcome.area.borders.end_lon, -8.749999999999998);
}

TEST(AreaReport, CentreInMinutesPrintsTheConvertedCentre) {
  RunRequest r;
  r.centre_lat = 47.30;
  r.centre_lon = 8.15;
  // 40000 is still accepted, where the table above has 40000.5 refused; a size of 0 counts as
  // given and passes too.
  r.area_east_west_km = 40000;
  r.area_north_south_km = 0;
  Outcome outcome = report(r);
  EXPECT_EQ(outcome.status, kReturned);
  EXPECT_EQ(outcome.out, centre_header("40000x0") +
                             "  Longitude=8.250, Latitude=47.500    ");
}

}  // namespace
}  // namespace tilegrab
