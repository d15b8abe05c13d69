/*
 * Compares the listing's exact text, including negative coordinates, a plan without tiles and a
 * count of zero.
 */
#include "app/tile_list.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

TEST(TileList, NameAndCentreOfEachTileInOrder) {
  ScalePlan plan;
  plan.actual_scale = 300000;
  // The latitude 47.519230769 shows both roundings: 47.5192 in the name, 47.519231 in the centre.
  plan.tiles = {{47.0, 8.0}, {47.519230769, 8.7496}, {-33.8, -70.6}};
  EXPECT_EQ(tile_list("m", plan),
            "m300-47.0000-8.0000 47.000000 8.000000\n"
            "m300-47.5192-8.7496 47.519231 8.749600\n"
            "m300--33.8000--70.6000 -33.800000 -70.600000\n");
  plan.tiles.clear();
  EXPECT_EQ(tile_list("m", plan), "");
}

TEST(TileList, CountLine) {
  EXPECT_EQ(tile_count_line(0), "Tiles: 0\n");
  EXPECT_EQ(tile_count_line(31), "Tiles: 31\n");
}

}  // namespace
}  // namespace tilegrab
