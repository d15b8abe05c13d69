/*
 * Takes one tile through open, command, complete and close against an in-memory world and compares
 * the wget argument list that comes out. The shared helper also checks the download limits and the
 * completion that has nothing left to do, so the tests vary only position, settings, plan or name
 * prefix. No program runs here: the fake world's list of runs has to stay empty.
 */
#include "sources/direct_source.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "fetch/commands.h"
#include "fetch/fetch_loop.h"
#include "geo/tile_name.h"
#include "tests/fake_world.h"
#include "tests/fetch_test_support.h"

namespace tilegrab {
namespace {

using testing::FakeWorld;
using Words = std::vector<std::string>;

// The host and the ID come from the build settings, so the expectation follows a build with other
// values; the caller gives the rest of the query.
std::string agent(const std::string& query) {
  return std::string("http://") + build::kAgentHost +
         "/pub/agent.dll?qscr=mrdt&ID=" + build::kAgentId + query;
}

// The image command for one tile at the snapped scale 300000 (zoom level
// 50, actual scale 197500), with the settings and plan as `adjust` leaves
// them, the tile named with `prefix`.
Words command(double lat, double lon,
              void (*adjust)(SourceSettings&, ScalePlan&) = nullptr,
              const std::string& prefix = "m") {
  SourceSettings settings = testing::plain_source_settings();
  ScalePlan plan;
  plan.borders = {lat, lon, lat, lon};
  plan.snapped_scale = 300000;
  plan.zoom_level = 50;
  plan.actual_scale = 197500;
  plan.image_size = {1332.0, 1332.0};
  // Runs before the source is made and the tile is named, so a changed setting or plan reaches
  // both.
  if (adjust) adjust(settings, plan);
  FakeWorld world;
  testing::MadeWork made(world);
  std::unique_ptr<ImageSource> source =
      make_direct_source({settings, plan, world, world, made.work});
  // The name carries the actual scale in thousands, rounded: 197500 becomes 198, as in
  // m198-47.0000-1.0000.
  Tile tile{lat, lon, tile_name(prefix, plan.actual_scale, lat, lon), 99.0};
  source->source_open();
  Download download = source->source_command(tile);
  // Into the working directory, bounded by the tile's time and the image
  // bound.
  EXPECT_EQ(download.limits.deadline, 99.0);
  // wget runs there and gets the name alone.
  EXPECT_EQ(download.limits.watched_path, tile.name + ".gif");
  EXPECT_EQ(download.limits.directory, &made.work.directory());
  EXPECT_EQ(download.limits.watched_limit, kImageSizeLimit);
  Words argv = download.argv;
  std::string reason;
  // Succeeds although no image file was put into the fake world: completion does not look for one.
  EXPECT_TRUE(source->source_complete(tile, reason));
  EXPECT_EQ(reason, "");
  EXPECT_EQ(source->command_fetches(), "the image");
  source->source_close();
  EXPECT_TRUE(world.runs.empty());
  EXPECT_EQ(world.out, "");
  return argv;
}

TEST(DirectSource, DefaultCommand) {
  EXPECT_EQ(command(47, 1),
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0",
                   "--max-redirect=0", "-q", "-O", "m198-47.0000-1.0000.gif",
                   agent("&CenP=47.000000,1.000000&Lang=EUR0809&Alti=50"
                         "&Size=1332,1332&Offs=0.000000,0.000000")}));
}

TEST(DirectSource, SouthWestHighResolutionVerboseWithParameters) {
  Words argv = command(
      -33.8, -70.6,
      [](SourceSettings& s, ScalePlan& plan) {
        // An empty verbosity leaves out the -q word. The extra arguments are split at spaces, and
        // the trailing space adds no empty word.
        s.wget.verbosity = "";
        s.wget.extra_args = "-nv --no-proxy ";
        plan.image_size = {1998.0, 1998.0};
      },
      "t");
  EXPECT_EQ(argv,
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0",
                   "--max-redirect=0", "-nv", "--no-proxy", "-O",
                   "t198--33.8000--70.6000.gif",
                   agent("&CenP=-33.800000,-70.600000&Lang=WLD0409"
                         "&Alti=50&Size=1998,1998&Offs=0.000000,0.000000")}));
}

TEST(DirectSource, RegionCodePerTileAndWorldView) {
  // The address is the last word of the command. The ampersand after the code makes the match
  // cover the whole value.
  EXPECT_NE(command(40, -100).back().find("&Lang=USA0409&"), std::string::npos);
  EXPECT_NE(
      command(47, 1, [](SourceSettings& s, ScalePlan&) { s.world_map = true; })
          .back()
          .find("&Lang=WLD0409&"),
      std::string::npos);
}

}  // namespace
}  // namespace tilegrab
