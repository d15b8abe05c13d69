/*
 * Runs MapIndex against a FakeWorld, passed as both the directories and the console, then compares
 * the directories, files and output text it holds. Where open() has to give up it ends the run, so
 * those calls go through ended_with(), which hands back the exit status. Other cases check the
 * exact index lines, CR LF included.
 */
#include "fetch/map_index.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

using testing::FakeWorld;

TEST(MapIndex, CreatesTheMissingMapsDirectory) {
  FakeWorld world;
  // Only the parent exists: open() creates a single level, so its first try fails and the retry
  // after make_directory() succeeds.
  world.directories.insert("base");
  std::unique_ptr<MapIndex> index = MapIndex::open("base/maps/", world, world);
  EXPECT_EQ(world.directories.count("base/maps"), 1u);
  EXPECT_EQ(world.files.count("base/maps/maps.txt"), 1u);
  EXPECT_EQ(world.out, "");
}

TEST(MapIndex, MissingParentEndsTheRunWithOne) {
  FakeWorld world;
  // The parent was never inserted, so creating the last level cannot help and the retry fails too;
  // without a directory no file is opened.
  EXPECT_EQ(testing::ended_with(
                [&] { MapIndex::open("nowhere/maps/", world, world); }),
            1);
  EXPECT_EQ(world.out, "can't open mapfile: nowhere/maps/maps.txt\n");
  EXPECT_TRUE(world.files.empty());
}

// The line of old on standard output, and beside it one line on standard
// error with the reason.
TEST(MapIndex, AnUnusableMapsDirectorySaysWhy) {
  const struct {
    const char* what;
    std::function<void(FakeWorld&)> setup;
    const char* reason;
  } cases[] = {
      {"a file", [](FakeWorld& w) { w.files["afile"] = "x"; },
       "Not a directory"},
      {"no parent", [](FakeWorld&) {}, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeWorld world;
    c.setup(world);
    // The path hangs on the case's `what` text: renaming "a file" above without changing it here
    // would test the wrong path.
    std::string dir = std::string(c.what) == "a file" ? "afile/" : "a/b/";
    EXPECT_EQ(testing::ended_with([&] { MapIndex::open(dir, world, world); }),
              1);
    EXPECT_EQ(world.out, "can't open mapfile: " + dir + "maps.txt\n");
    EXPECT_EQ(world.err, "tilegrab: the maps directory " + dir +
                             " cannot be used: " + c.reason +
                             "; give -md a directory that you can write "
                             "to.\n");
  }
}

TEST(MapIndex, RunsAppendBehindEarlierLines) {
  FakeWorld world;
  world.directories.insert("maps");
  // Each pass stands for one run: its index is destroyed before the next pass opens the same file,
  // which must keep the first line.
  for (double lat : {47.0, 48.0}) {
    std::unique_ptr<MapIndex> index = MapIndex::open("maps/", world, world);
    EXPECT_TRUE(index->append_line(format_index_line(
        tile_index_entry("m300-x", 300000, 900, 900, lat, 1))));
  }
  EXPECT_EQ(world.files["maps/maps.txt"],
            "FRITZ m300-x.png 300000 900 900 47.000000 1.000000\r\n"
            "FRITZ m300-x.png 300000 900 900 48.000000 1.000000\r\n");
}

TEST(MapIndex, FailedWriteIsReported) {
  FakeWorld world;
  world.directories.insert("maps");
  world.unwritable.insert("maps/maps.txt");
  // open() has to succeed even so, or it would end the run; the failure shows only in the write.
  std::unique_ptr<MapIndex> index = MapIndex::open("maps/", world, world);
  EXPECT_FALSE(index->append_line("FRITZ m1.png 1 1 1 0.000000 0.000000\r\n"));
}

struct LineCase {
  const char* name;
  int scale;
  double h_res, v_res, lat, lon;
  const char* line;
};

// The line a run writes for a tile: its PNG's name, and the image size in
// whole pixels.
TEST(TileIndexEntry, Fields) {
  // The last case has fractions and negative coordinates: 1998.9 and 1998.2 both become 1998, cut
  // and not rounded, and in the name a minus sign follows the separating hyphen.
  const LineCase cases[] = {
      {"m198-47.0000-1.0000", 197500, 1332, 1332, 47, 1,
       "FRITZ m198-47.0000-1.0000.png 197500 1332 1332 47.000000 1.000000\r\n"},
      {"m300-47.0000-1.0000", 300000, 900, 900, 47, 1,
       "FRITZ m300-47.0000-1.0000.png 300000 900 900 47.000000 1.000000\r\n"},
      {"m592--33.8000--70.6000", 592500, 1998.9, 1998.2, -33.8, -70.6,
       "FRITZ m592--33.8000--70.6000.png 592500 1998 1998 -33.800000 "
       "-70.600000\r\n"},
  };
  for (const LineCase& c : cases)
    EXPECT_EQ(format_index_line(tile_index_entry(c.name, c.scale, c.h_res,
                                                 c.v_res, c.lat, c.lon)),
              c.line);
}

}  // namespace
}  // namespace tilegrab
