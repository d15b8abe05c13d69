// What could differ between the 64-bit build and the 32-bit i386 and armhf
// builds: the widths of long and time_t, integer ranges, double arithmetic
// and its formatting.  Every build runs these same tests; the expected
// values are those of IEEE double arithmetic, so any platform whose
// arithmetic or printing differs fails here.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "app/area_report.h"
#include "base/option_values.h"
#include "command/settings.h"
#include "editions/edition.h"
#include "fetch/fetch_loop.h"
#include "fetch/map_index.h"
#include "geo/coordinates.h"
#include "geo/scale.h"
#include "geo/tile_grid.h"
#include "geo/tile_name.h"
#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

using testing::FakeWorld;

// Scales and counters are 32-bit ints everywhere; long and time_t follow
// the platform (4 bytes on i386 and armhf, 8 on x86_64), which is why no
// code may lean on long to hold a 32-bit difference or a saturated value.
TEST(Platform, DataModel) {
  static_assert(sizeof(int) == 4, "scales and counters are 32-bit ints");
  EXPECT_EQ(sizeof(long), sizeof(void*)) << "neither ILP32 nor LP64";
  EXPECT_TRUE(std::numeric_limits<std::time_t>::is_signed);
  EXPECT_GE(sizeof(std::time_t), 4u);
  RecordProperty("sizeof_long", static_cast<int>(sizeof(long)));
  RecordProperty("sizeof_time_t", static_cast<int>(sizeof(std::time_t)));
  RecordProperty("sizeof_pointer", static_cast<int>(sizeof(void*)));
}

// "%i" values saturate at the limits of a 32-bit int whatever the width of
// long: a value read into a 64-bit long and then narrowed would wrap
// (4294967297 to 1), one read into a 32-bit long would not.
TEST(Platform, IntegerValuesSaturateAt32Bits) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"2147483647", INT_MAX},   {"2147483648", INT_MAX},
      {"4294967297", INT_MAX},   {"99999999999999999999", INT_MAX},
      {"0x80000000", INT_MAX},   {"0x100000001", INT_MAX},
      {"040000000001", INT_MAX},  // octal 2^32 + 1
      {"-2147483648", INT_MIN},  {"-2147483649", INT_MIN},
      {"-4294967295", INT_MIN},  {"-0x80000000", INT_MIN},
  };
  for (const Case& c : cases) {
    int value = 12345;
    EXPECT_EQ(scan_integer(c.text, value), std::string(c.text).size())
        << c.text;
    EXPECT_EQ(value, c.expected) << c.text;
  }
}

// DD.MMmm conversion: the results to the last bit, from the notation's
// documented cases.
TEST(Platform, MinutesToDegreesToTheLastBit) {
  struct Case {
    double input;
    double expected;
  };
  const Case cases[] = {
      {47.30, 47.499999999999993},  // not 47.5
      {47.3015, 47.5025},
      {0.60, 1.0},
      {10.60, 11.0},
      {47.5999, 47.999833333333328},
      {-47.99, -48.650000000000006},
      {-0.30, -0.5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(degrees_from_minutes(c.input), c.expected) << c.input;
}

// 47.60 lies a few bits above sixty minutes (quotient 1.0000000000000024).
TEST(Platform, SixtyMinutesJustAboveIsRefused) {
  EXPECT_EQ(degrees_from_minutes(47.60), std::nullopt);
}

// The extreme ints: a difference taken in long would overflow where long
// has 32 bits.
TEST(Platform, ScaleSnappingAtTheIntLimits) {
  struct Case {
    int requested;
    int snapped;
  };
  const Case cases[] = {
      {INT_MIN, 1000},        {INT_MIN + 1, 1000},      {-1, 1000},
      {1037499999, 75000000}, {1037500000, 2000000000}, {INT_MAX, 2000000000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(snap_scale(c.requested), c.snapped) << c.requested;
  EXPECT_EQ(direct_edition().actual_scale(2000000000).zoom_level, 12000);
  EXPECT_EQ(direct_edition().actual_scale(1000).zoom_level, 1);
}

// "%.6f" of the index line, "%i" of the scale and the image size
// truncated toward zero.
TEST(Platform, IndexLineNumbers) {
  struct Case {
    int scale;
    double res;
    double lat;
    double lon;
    const char* expected;
  };
  const Case cases[] = {
      {197500, 1332.0, 47.0, 1.0,
       "FRITZ t.png 197500 1332 1332 47.000000 1.000000\r\n"},
      {300000, 900.0, -33.8, -70.6,
       "FRITZ t.png 300000 900 900 -33.800000 -70.600000\r\n"},
      {47400000, 1998.0, 47.499999999999993, 0.5192307692307692,
       "FRITZ t.png 47400000 1998 1998 47.500000 0.519231\r\n"},
      // A longitude that rounds to zero is written as 0, never as -0.
      {3950, 1332.0 * 1.5, 0.0000005, -0.0000005,
       "FRITZ t.png 3950 1998 1998 0.000000 0.000000\r\n"},
      {INT_MAX, 1998.9, 999999999.0, -999999999.0,
       "FRITZ t.png 2147483647 1998 1998 999999999.000000 "
       "-999999999.000000\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_index_line(
                  tile_index_entry("t", c.scale, c.res, c.res, c.lat, c.lon)),
              c.expected);
}

// "%.0f" and "%.3f" of the area report, the unset marker included: a size
// of "3000x" leaves the north-south size unset, and it is printed before
// the run is refused.
TEST(Platform, AreaReportFormatting) {
  struct Case {
    double east_west;
    double north_south;
    double lat;
    double lon;
    const char* expected;
    int status;
  };
  const Case cases[] = {
      {3000.0, kUnset, 47.0, 1.0,
       "Downloading in directory: maps/  maps which cover area: "
       "3000x999999999km. with Centralpoint:\n"
       "\n*** Too large coverege area. \n",
       14},
      // Halfway sizes print to the even neighbour.
      {2.5, 3.5, 47.0005, -1.0005,
       "Downloading in directory: maps/  maps which cover area: 2x4km. "
       "with Centralpoint:\n"
       "  Longitude=-1.000, Latitude=47.001    ",
       testing::kReturned},
  };
  for (const Case& c : cases) {
    FakeWorld world;
    RunRequest r;
    r.degrees_minutes = false;
    r.area_east_west_km = c.east_west;
    r.area_north_south_km = c.north_south;
    r.centre_lat = c.lat;
    r.centre_lon = c.lon;
    int status = testing::ended_with([&] { report_coverage_area(r, world); });
    EXPECT_EQ(world.out, c.expected);
    EXPECT_EQ(status, c.status);
  }
}

// The scale in thousands goes to the even neighbour when halfway, and the
// thousands of the largest int still fit where long has 32 bits; "%.4f"
// rounds the exact binary value.
TEST(Platform, TileNames) {
  struct Case {
    int scale;
    double lat;
    double lon;
    const char* expected;
  };
  const Case cases[] = {
      {197500, 47.0, 1.0, "m198-47.0000-1.0000"},
      {592500, 47.0, 1.0, "m592-47.0000-1.0000"},
      {1500, 47.0, 1.0, "m2-47.0000-1.0000"},
      {2500, 47.0, 1.0, "m2-47.0000-1.0000"},
      {7500, 47.0, 1.0, "m8-47.0000-1.0000"},
      {3950, 47.0, 1.0, "m4-47.0000-1.0000"},
      {INT_MAX, 47.0, 1.0, "m2147484-47.0000-1.0000"},
      {300000, -33.8, -70.6, "m300--33.8000--70.6000"},
      {300000, 47.00005, 0.00005, "m300-47.0001-0.0001"},
      {300000, 47.51923076923077, 9.484607675460119, "m300-47.5192-9.4846"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tile_name("m", c.scale, c.lat, c.lon), c.expected) << c.scale;
}

// The grid's steps to the last bit, for the documented 300000 example of
// each edition (direct: actual scale 197500, multiplier 1.0).
TEST(Platform, GridStepsToTheLastBit) {
  EXPECT_EQ(scrape_edition().latitude_step(300000 * 1e-06 * 1.5, 10.0),
            0.5192307692307692);
  EXPECT_EQ(direct_edition().latitude_step(197500 * 2.8e-06 * 1.0, 10.0),
            0.5972399999999999);
  struct Case {
    double step_base;
    double lon_divider;
    double lat;
    double expected;
  };
  const Case cases[] = {
      {0.44999999999999996, 10.0, 47.0, 0.7423038377300601},
      {0.44999999999999996, 10.0, 47.51923076923077, 0.7496194047646232},
      {0.5529999999999999, 10.0 / 1.5, 47.0, 0.8615306640123821},
      {0.5529999999999999, 10.0 / 1.5, 47.59724, 0.8713175525117766},
  };
  for (const Case& c : cases)
    EXPECT_EQ(longitude_step(c.step_base, c.lon_divider, c.lat), c.expected)
        << c.lat;
}

// The announced count runs in doubles and 64-bit budgets, never in a long
// of the platform's width: beyond the largest int it stays there.
TEST(Platform, TileCountAtTheLimitOfInt) {
  struct Case {
    const Edition* edition;
    double multiplier;
    int scale;
    double slat, slon, endlat, endlon;
    int expected;
  };
  const Case cases[] = {
      {&scrape_edition(), 1.5, 300000, 47.0, 8.0, 48.0, 9.0, 4},
      {&direct_edition(), 1.0, 300000, 47.0, 8.0, 48.0, 9.0, 2},
      // About 1.4e10 tiles of 1:1250 over the whole earth.
      {&scrape_edition(), 1.5, 1250, -90.0, -180.0, 90.0, 180.0, INT_MAX},
      {&direct_edition(), 1.0, 1250, -90.0, -180.0, 90.0, 180.0, INT_MAX},
  };
  for (const Case& c : cases) {
    GridSteps steps = grid_steps(*c.edition, c.scale, c.multiplier, 10.0,
                                 10.0 * c.multiplier / 1.5);
    EXPECT_EQ(count_tiles({c.slat, c.slon, c.endlat, c.endlon}, steps),
              c.expected)
        << c.edition->name << " " << c.scale;
  }
}

// Rows are laid by adding the latitude step again and again.  47.0 plus 21
// steps of the scrape edition at 300000 is 57.9038461538461 in double
// arithmetic; a sum kept in more bits (the x87 stack holds 80) lands
// above it and loses the 22nd row against an end latitude just above.
TEST(Platform, RowsSummedInDoublePrecision) {
  const double sum_of_21_steps = 57.9038461538461;
  struct Case {
    double endlat;
    std::size_t rows;
  };
  const Case cases[] = {
      {sum_of_21_steps, 21},  // a row on the end latitude is not laid
      {std::nextafter(sum_of_21_steps, 90.0), 22},
  };
  for (const Case& c : cases) {
    GridSteps steps = grid_steps(scrape_edition(), 300000, 1.5, 10.0, 10.0);
    std::vector<double> rows;
    walk_grid({47.0, 8.0, c.endlat, 8.5}, steps, [&rows](double lat, double) {
      if (rows.empty() || rows.back() != lat) rows.push_back(lat);
    });
    ASSERT_EQ(rows.size(), c.rows) << c.endlat;
    EXPECT_LT(rows.back(), c.endlat);
  }
}

}  // namespace
}  // namespace tilegrab
