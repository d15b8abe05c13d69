/*
 * Checks read_tiles() on small indexes written into scratch directories: which lines become tiles,
 * what problem each tile carries, how the counters move and what is told on the error stream.
 * read_index() writes the index, has it read and hands over both the tiles and the messages. The
 * PNGs are bare headers, as read_tiles looks no further than the size.
 */
#include "tools/mappage/page_tiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "tools/companion/files.h"
#include "tools/companion/scratch_dir.h"
#include "tools/mappage/test_png.h"

namespace tilegrab {
namespace {

DirectoryTiles read_index(const ScratchDir& maps, const std::string& lines,
                          std::string& errors) {
  write_text(maps.file("maps.txt"), lines);
  File index(std::fopen(maps.file("maps.txt").c_str(), "rb"));
  DirectoryTiles found;
  std::ostringstream err;
  // Messages name the index maps/maps.txt whatever the scratch directory is called, so tests can
  // expect exact text. If the index did not open, no tiles come back and the checks on their count
  // fail.
  if (index) read_tiles(index.get(), maps.path(), "maps/maps.txt", err, found);
  errors = err.str();
  return found;
}

// Each line of one index, and what the page says of its tile.
TEST(PageTiles, EachTileShownOrMarkedWithWhy) {
  ScratchDir maps;
  write_text(maps.file("a.png"), testing::png_header(1332, 1332));
  write_text(maps.file("small.png"), testing::png_header(900, 900));
  write_text(maps.file("text.png"), "no picture here\n");
  struct Case {
    const char* name;
    const char* problem;
    bool missing;
  };
  // The PNGs are in turn fit, absent, of the wrong size and not a PNG at all, which takes
  // png_problem through its ends except a file that is there but cannot be opened.
  const Case cases[] = {
      {"a.png", "", false},
      {"gone.png", "gone.png is missing", true},
      {"small.png",
       "small.png is 900x900 pixels, not the 1332x1332 that its line gives",
       false},
      {"text.png", "text.png is not a PNG image", false},
  };
  std::string lines;
  for (const Case& c : cases)
    lines += std::string("FRITZ ") + c.name +
             " 197500 1332 1332 47.000000 8.000000\r\n";
  std::string errors;
  DirectoryTiles found = read_index(maps, lines, errors);
  // Tiles with a problem stay in the list, in the order of the index lines, so both arrays can be
  // walked side by side. A lost tile would send the loop past the end, hence ASSERT.
  ASSERT_EQ(found.tiles.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const PageTile& tile = found.tiles[i];
    EXPECT_EQ(tile.entry.name, cases[i].name);
    EXPECT_EQ(tile.problem, cases[i].problem) << cases[i].name;
    EXPECT_EQ(tile.missing, cases[i].missing) << cases[i].name;
    // The line as the index holds it, without its CR.
    EXPECT_EQ(tile.line, std::string("FRITZ ") + cases[i].name +
                             " 197500 1332 1332 47.000000 8.000000");
  }
  EXPECT_EQ(found.missing, 1);
  EXPECT_EQ(found.unreadable, 2);
  EXPECT_EQ(found.skipped, 0);
  // PNG problems are left to the tiles, so the error stream stays empty.
  EXPECT_EQ(errors, "");
}

TEST(PageTiles, GroundIsTheIndexedTilesOwn) {
  ScratchDir maps;
  std::string errors;
  DirectoryTiles found = read_index(
      maps,
      "FRITZ m198-47.0000-8.0000.png 197500 1332 1332 47.000000 8.000000\r\n",
      errors);
  ASSERT_EQ(found.tiles.size(), 1u);
  std::string reason;
  // The footprint is worked out again from the parsed entry and compared exactly, since the same
  // input must give the same corners.
  auto ground = indexed_tile_footprint(found.tiles[0].entry, &reason);
  ASSERT_TRUE(ground) << reason;
  const GeoRect& g = found.tiles[0].ground;
  EXPECT_EQ(g.south, ground->south);
  EXPECT_EQ(g.north, ground->north);
  EXPECT_EQ(g.west, ground->west);
  EXPECT_EQ(g.east, ground->east);
  // Centred on the line's position, north above south.
  EXPECT_NEAR((g.south + g.north) / 2, 47.0, 1e-9);
  EXPECT_NEAR((g.west + g.east) / 2, 8.0, 1e-9);
  EXPECT_LT(g.south, g.north);
}

// Names that tilegrab-overview and tilegrab-calibrate skip: each told on
// one line, escaped, and its tile not opened.
TEST(PageTiles, NamesThatCannotBeOpenedAreToldAndNotOpened) {
  struct Case {
    std::string name;
    const char* told;
  };
  const Case cases[] = {
      {"../x.png",
       "maps/maps.txt:1: tile name '../x.png' leaves the maps directory; "
       "not shown\n"},
      {"a\x01"
       "b.png",
       "maps/maps.txt:1: tile name 'a\\x01b.png' holds a control character; "
       "not shown\n"},
      {"a\xff"
       "b.png",
       "maps/maps.txt:1: tile name 'a\\xFFb.png' is not UTF-8; not shown\n"},
  };
  // A fresh directory and index for each name keep the bad line at number 1, as the expected text
  // says.
  for (const Case& c : cases) {
    ScratchDir maps;
    // A file by that name would be shown if the name were opened.
    if (c.name.find('/') == std::string::npos)
      write_text(maps.file(c.name), testing::png_header(1332, 1332));
    std::string errors;
    DirectoryTiles found = read_index(
        maps, "FRITZ " + c.name + " 197500 1332 1332 47 8\n", errors);
    ASSERT_EQ(found.tiles.size(), 1u) << c.told;
    EXPECT_EQ(errors, std::string("tilegrab-mappage: ") + c.told);
    // The tile's problem is the told line without its place in the index, so one expected text
    // serves for both.
    EXPECT_EQ(found.tiles[0].problem + "\n",
              std::string(c.told).substr(std::strlen("maps/maps.txt:1: ")));
    EXPECT_FALSE(found.tiles[0].missing) << c.told;
    EXPECT_EQ(found.unreadable, 1) << c.told;
  }
}

TEST(PageTiles, LinesThatPlaceNoTileAreSkippedAndNamed) {
  ScratchDir maps;
  std::string errors;
  DirectoryTiles found =
      read_index(maps,
                 "garbage\nFRITZ a.png 197500 1332 1332 47 8\n" +
                     std::string(5000, 'x') + "\n",
                 errors);
  EXPECT_EQ(found.tiles.size(), 1u);
  EXPECT_EQ(found.skipped, 2);
  EXPECT_NE(errors.find("maps/maps.txt:1: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("maps/maps.txt:3: longer than 4096 characters; line "
                        "skipped"),
            std::string::npos)
      << errors;
}

TEST(PageTiles, ProblemsPastFiftyAreOnlyCounted) {
  ScratchDir maps;
  std::string lines;
  for (int i = 0; i < 53; ++i) lines += "garbage\n";
  std::string errors;
  DirectoryTiles found = read_index(maps, lines, errors);
  EXPECT_EQ(found.skipped, 53);
  EXPECT_NE(errors.find("maps/maps.txt:50: "), std::string::npos);
  EXPECT_EQ(errors.find("maps/maps.txt:51: "), std::string::npos);
  EXPECT_NE(errors.find("tilegrab-mappage: 3 more problems not named\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tilegrab
