/*
 * Compares the world file text of two tiles digit by digit, and checks the parts of the projection
 * text that name the datum and the spheroid.
 */
#include "tools/calibrate/world_file.h"

#include <gtest/gtest.h>

#include "tools/calibrate/test_tiles.h"

namespace tilegrab {
namespace {

// Tile a spans 0.5 degrees of latitude over 1332 rows: 0.5 / 1332 = 0.000375375375, and half of
// that off 47.5 gives 47.499812312312. Tile b has negative coordinates.
TEST(WorldFile, GivesThePixelSizeAndTheCentreOfTheFirstPixel) {
  struct Case {
    CalibratedTile tile;
    const char* text;
  } cases[] = {
      {testing::tile("a", 197500, 1332, {47.0, 47.5, 8.0, 9.0}),
       "0.000750750751\n0.000000000000\n0.000000000000\n-0.000375375375\n"
       "8.000375375375\n47.499812312312\n"},
      {testing::tile("b", 300000, 900, {-34.0, -33.5, -71.5, -70.5}),
       "0.001111111111\n0.000000000000\n0.000000000000\n-0.000555555556\n"
       "-71.499444444444\n-33.500277777778\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(world_file(c.tile), c.text);
}

TEST(WorldFile, TheProjectionIsWgs84InEsriWords) {
  const std::string prj = kWgs84Prj;
  // A search back from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(prj.rfind("GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",", 0), 0u);
  EXPECT_NE(prj.find("SPHEROID[\"WGS_1984\",6378137.0,298.257223563]"),
            std::string::npos);
}

}  // namespace
}  // namespace tilegrab
