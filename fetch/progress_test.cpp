/*
 * These tests drive Progress with a FakeWorld passed as both its console and its clock, then
 * compare the exact text that arrived there. Status lines are read from the world's current status
 * or from its recorded events, plain lines from its error text. Time moves only where a test adds
 * to the world's clock, so each expected time left follows from the seconds added. One shared run
 * of three tiles goes through all three styles, which makes their expected outputs directly
 * comparable.
 */
#include "fetch/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fake_world.h"

namespace tilegrab {
namespace {

using testing::FakeWorld;

// Seconds are rounded to the nearest whole one, and only the two largest units are kept: 352800 is
// 4 days (345600) plus 7200 seconds, hence "4d02h". Negative input shows as zero. The text for
// 1e300 stands for about a billion seconds, so huge values are held to a bound instead of
// overflowing.
TEST(Progress, DurationText) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0s"},         {0.4, "0s"},          {44.6, "45s"},
      {59.4, "59s"},     {60, "1m00s"},        {185, "3m05s"},
      {3599, "59m59s"},  {3600, "1h00m"},      {7380, "2h03m"},
      {86399, "23h59m"}, {86400, "1d00h"},     {352800, "4d02h"},
      {-5, "0s"},        {1e300, "11574d01h"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(duration_text(c.seconds), c.text) << c.seconds;
}

// Three tiles, ten seconds each; the second fails.
void three_tiles(Progress& progress, FakeWorld& world) {
  const char* names[] = {"m1", "m2", "m3"};
  for (int i = 0; i < 3; ++i) {
    progress.start_tile(names[i]);
    world.clock += 10;
    // The failure comes after the tile's line was first shown, so only the redraw by show() or the
    // next tile's line can carry the new count.
    if (i == 1) progress.tile_failed();
    // In place this draws a second status for the tile; the line style prints nothing more for it.
    progress.show();
    progress.tile_done();
  }
  progress.finish();
}

// Cuts off the seven characters of "status:"; an event with nothing after them yields "", which is
// how a cleared line appears in the list.
std::vector<std::string> statuses(const FakeWorld& world) {
  std::vector<std::string> shown;
  for (const std::string& event : world.events)
    if (event.starts_with("status:")) shown.push_back(event.substr(7));
  return shown;
}

TEST(Progress, InPlaceLineWithPaceAndFailures) {
  FakeWorld world;
  // A start other than zero shows that the pace is measured from the first tile: counted from
  // zero, the second line would say far more than 20s.
  world.clock = 100;
  Progress progress(world, world, ProgressStyle::kInPlace, 3);
  three_tiles(progress, world);
  // The first tile has no finished one to take a pace from, so no time is given. At m2 one tile
  // took 10s and two remain, which makes 20s; at m3 two took 20s and one remains, which makes 10s.
  // The redraw ten seconds into a tile repeats the same estimate, as the pace changes only when a
  // tile is done. The last, empty status comes from finish().
  EXPECT_EQ(statuses(world), (std::vector<std::string>{
                                 "tile 1/3 m1, 0 failed",
                                 "tile 1/3 m1, 0 failed",
                                 "tile 2/3 m2, 0 failed, about 20s left",
                                 "tile 2/3 m2, 1 failed, about 20s left",
                                 "tile 3/3 m3, 1 failed, about 10s left",
                                 "tile 3/3 m3, 1 failed, about 10s left",
                                 "",
                             }));
  EXPECT_EQ(world.status, "");
  EXPECT_EQ(world.err, "");
}

// On a narrow terminal the line is cut one column short of its width, so
// that it never wraps and is drawn over in place; a width unknown (0)
// cuts nothing, nor does one wider than the line.
TEST(Progress, InPlaceLineCutToTheTerminal) {
  // 37 characters long, so 38 columns are the fewest that show it whole.
  const std::string full = "tile 2/3 m2, 2 failed, about 20s left";
  const struct {
    int columns;
    std::string last;
  } cases[] = {
      {0, full},
      {80, full},
      {static_cast<int>(full.size()) + 1, full},
      {static_cast<int>(full.size()), full.substr(0, full.size() - 1)},
      {20, "tile 2/3 m2, 2 fail"},
      {1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.columns);
    FakeWorld world;
    world.columns = c.columns;
    Progress progress(world, world, ProgressStyle::kInPlace, 3);
    for (const char* name : {"m1", "m2"}) {
      progress.start_tile(name);
      world.clock += 10;
      progress.tile_failed();
      progress.show();
      progress.tile_done();
    }
    // finish() is not called here, so the status still holds the last line drawn.
    EXPECT_EQ(world.status, c.last);
    // Without a known width the bound is one more than the full line, which lets the strict
    // comparison below serve every case.
    const std::size_t limit =
        c.columns > 0 ? static_cast<std::size_t>(c.columns) : full.size() + 1;
    for (const std::string& shown : statuses(world))
      EXPECT_LT(shown.size(), limit);
  }
}

// A terminal resized while the run goes on: the next line takes the new
// width.
TEST(Progress, TheWidthIsAskedEachTime) {
  FakeWorld world;
  world.columns = 10;
  Progress progress(world, world, ProgressStyle::kInPlace, 1);
  progress.start_tile("m1");
  // Ten columns leave nine characters, the last of them the blank before the name.
  EXPECT_EQ(world.status, "tile 1/1 ");
  world.columns = 15;
  progress.show();
  EXPECT_EQ(world.status, "tile 1/1 m1, 0");
}

TEST(Progress, OnePlainLinePerTile) {
  FakeWorld world;
  Progress progress(world, world, ProgressStyle::kLines, 3);
  three_tiles(progress, world);
  // The failure of m2 shows only in m3's line, because a line already printed is not repeated.
  EXPECT_EQ(world.err,
            "tile 1/3 m1, 0 failed\n"
            "tile 2/3 m2, 0 failed, about 20s left\n"
            "tile 3/3 m3, 1 failed, about 10s left\n");
  EXPECT_TRUE(statuses(world).empty());
}

TEST(Progress, NoneShowsNothing) {
  FakeWorld world;
  Progress progress(world, world, ProgressStyle::kNone, 3);
  three_tiles(progress, world);
  progress.hide();
  EXPECT_EQ(world.err, "");
  EXPECT_TRUE(world.events.empty());
}

// The skipped tiles move the position to 3 of 4 but stay out of the pace: one tile took 30s and
// one remains, so 30s are left. Dividing by all three would give 10s.
TEST(Progress, SkippedTilesCountButTakeNoTime) {
  FakeWorld world;
  Progress progress(world, world, ProgressStyle::kLines, 4);
  progress.skip_tile();
  progress.skip_tile();
  progress.start_tile("m3");
  world.clock += 30;
  progress.tile_done();
  progress.start_tile("m4");
  EXPECT_EQ(world.err,
            "tile 3/4 m3, 0 failed\n"
            "tile 4/4 m4, 0 failed, about 30s left\n");
}

TEST(Progress, HiddenWhileAProgramMayPrint) {
  FakeWorld world;
  Progress progress(world, world, ProgressStyle::kInPlace, 1);
  progress.show();  // no tile yet: nothing to show
  EXPECT_TRUE(world.events.empty());
  progress.start_tile("m1");
  // Hiding clears the terminal only; the tile's name and counts stay, so show() can draw the same
  // line again.
  progress.hide();
  EXPECT_EQ(world.status, "");
  progress.show();
  EXPECT_EQ(world.status, "tile 1/1 m1, 0 failed");
}

}  // namespace
}  // namespace tilegrab
