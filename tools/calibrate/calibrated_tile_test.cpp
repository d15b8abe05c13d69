/*
 * Checks that an index entry becomes a tile with the right names, sizes and ground, and that
 * unusable entries are refused with the right reason. The expected ground comes from
 * indexed_tile_footprint itself, so what is tested is that it is taken over unchanged, not how it
 * is computed.
 */
#include "tools/calibrate/calibrated_tile.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

IndexEntry entry(const std::string& name, int size, double lat) {
  return {name, 197500, size, size, lat, 8.0};
}

TEST(CalibratedTile, TakesTheIndexedTileWithItsFootprint) {
  IndexEntry e = entry("m198-47.0000-8.0000.png", 1332, 47.0);
  CalibratedTile tile;
  std::string reason;
  ASSERT_TRUE(calibrated_tile(e, tile, reason)) << reason;
  EXPECT_EQ(tile.image, "m198-47.0000-8.0000.png");
  EXPECT_EQ(tile.stem, "m198-47.0000-8.0000");
  EXPECT_EQ(tile.scale, 197500);
  EXPECT_EQ(tile.width, 1332);
  std::string ignored;
  const GeoRect expected = *indexed_tile_footprint(e, &ignored);
  EXPECT_EQ(tile.ground.north, expected.north);
  EXPECT_EQ(tile.ground.south, expected.south);
  EXPECT_EQ(tile.ground.west, expected.west);
  EXPECT_EQ(tile.ground.east, expected.east);
  // Divided by all 1332 pixels, as the ground reaches to the outer edges.
  EXPECT_DOUBLE_EQ(degrees_per_pixel_x(tile),
                   (expected.east - expected.west) / 1332);
  EXPECT_DOUBLE_EQ(degrees_per_pixel_y(tile),
                   (expected.north - expected.south) / 1332);
}

// The name sub/\r.png fails two checks, which fixes their order: leaving the directory is reported
// before the control character.
TEST(CalibratedTile, RefusesWhatWouldWriteElsewhereOrCannotBePlaced) {
  struct Case {
    IndexEntry entry;
    // A part of the reason is enough. The name with a NUL byte needs this, as a C string would end
    // at that byte.
    const char* reason;
  } cases[] = {
      {entry("../up.png", 1332, 47),
       "tile name '../up.png' leaves the maps directory"},
      {entry("/etc/x.png", 1332, 47),
       "tile name '/etc/x.png' leaves the maps directory"},
      {entry("..", 1332, 47), "tile name '..' leaves the maps directory"},
      {entry(".", 1332, 47), "tile name '.' leaves the maps directory"},
      {entry(std::string("a\0b.png", 7), 1332, 47),
       "leaves the maps directory"},
      {entry("sub/\r.png", 1332, 47),
       "tile name 'sub/\\x0D.png' leaves the maps directory"},
      {entry("x\ty.png", 1332, 47),
       "tile name 'x\\x09y.png' holds a control character"},
      {entry("x\xC3y.png", 1332, 47), "tile name 'x\\xC3y.png' is not UTF-8"},
      {entry("tile.gif", 1332, 47), "tile name 'tile.gif' is not NAME.png"},
      {entry(".png", 1332, 47), "tile name '.png' is not NAME.png"},
      {entry("tile.png", 1000, 47), "image size 1000x1000 is none that"},
      {entry("north.png", 1332, 89.75),
       "the tile reaches beyond 90 degrees of latitude"},
      {entry("south.png", 900, -89.85),
       "the tile reaches beyond 90 degrees of latitude"},
  };
  for (const Case& c : cases) {
    CalibratedTile tile;
    // A mark that would be lost if a refused entry were written into the tile.
    tile.stem = "untouched";
    std::string reason;
    EXPECT_FALSE(calibrated_tile(c.entry, tile, reason)) << c.entry.name;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(tile.stem, "untouched");
  }
}

}  // namespace
}  // namespace tilegrab
