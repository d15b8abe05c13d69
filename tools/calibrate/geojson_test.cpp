/*
 * Compares the GeoJSON text with exact expected strings, for two tiles and for none.
 */
#include "tools/calibrate/geojson.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/calibrate/test_tiles.h"

namespace tilegrab {
namespace {

TEST(Geojson, OnePolygonPerTileWithItsProperties) {
  // The box is given as south, north, west, east. The second tile has quotes in its name, which
  // must come out escaped, and negative coordinates, from the south and west of the globe.
  const std::vector<CalibratedTile> tiles = {
      testing::tile("m198-47.0000-8.0000", 197500, 1332,
                    {47.0, 47.5, 8.0, 9.0}),
      testing::tile("my \"maps\"", 300000, 900, {-34.0, -33.5, -71.5, -70.5}),
  };
  // Positions are longitude first: the first ring begins at 8, 47, the south-west corner.
  EXPECT_EQ(
      geojson(tiles),
      "{\"type\":\"FeatureCollection\",\"features\":[\n"
      "{\"type\":\"Feature\",\"properties\":{\"name\":\"m198-47.0000-8.0000\","
      "\"image\":\"m198-47.0000-8.0000.png\",\"scale\":197500,\"width\":1332,"
      "\"height\":1332},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[["
      "8.000000000,47.000000000],[9.000000000,47.000000000],[9.000000000,"
      "47.500000000],[8.000000000,47.500000000],[8.000000000,47.000000000]]]"
      "}},\n"
      "{\"type\":\"Feature\",\"properties\":{\"name\":\"my \\\"maps\\\"\","
      "\"image\":\"my \\\"maps\\\".png\",\"scale\":300000,\"width\":900,"
      "\"height\":900},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[["
      "-71.500000000,-34.000000000],[-70.500000000,-34.000000000],["
      "-70.500000000,-33.500000000],[-71.500000000,-33.500000000],["
      "-71.500000000,-34.000000000]]]}}\n"
      "]}\n");
  // Without tiles the result is still valid JSON, with an empty list.
  EXPECT_EQ(geojson({}),
            "{\"type\":\"FeatureCollection\",\"features\":[\n]}\n");
}

}  // namespace
}  // namespace tilegrab
