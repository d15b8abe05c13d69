#include "sources/direct_source.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "fetch/fetch_loop.h"
#include "fetch/fetch_test_support.h"

namespace tilegrab {
namespace {

using testing::FakeWorld;
using Words = std::vector<std::string>;

std::string agent(const std::string& query) {
  return std::string("http://") + build::kAgentHost +
         "/pub/agent.dll?qscr=mrdt&ID=" + build::kAgentId + query;
}

// The image command for one tile, with the settings as `adjust` leaves them.
Words command(double lat, double lon, void (*adjust)(RunSettings&) = nullptr) {
  RunSettings s =
      testing::planned_settings(direct_edition(), lat, lon, lat, lon, 300000);
  if (adjust) {
    adjust(s);
    direct_edition().derive_resolution(s);
  }
  FakeWorld world;
  ActualScale scale = direct_edition().actual_scale(s._scale);
  SourceContext context{s, world, scale.zoom_level, scale.actual};
  std::unique_ptr<ImageSource> source = make_direct_source(context);
  Tile tile{lat, lon, tile_name(s._FILEPREFIX, scale.actual, lat, lon)};
  source->source_open();
  Words argv = source->source_command(tile);
  EXPECT_TRUE(source->source_complete(tile));
  source->source_close();
  EXPECT_TRUE(world.runs.empty());
  EXPECT_EQ(world.out, "");
  return argv;
}

TEST(DirectSource, DefaultCommand) {
  EXPECT_EQ(command(47, 1),
            (Words{"wget", "-nd", "-t", "7", "-q", "-O",
                   "maps/m198-47.0000-1.0000.gif",
                   agent("&CenP=47.000000,1.000000&Lang=EUR0809&Alti=50"
                         "&Size=1332,1332&Offs=0.000000,0.000000")}));
}

TEST(DirectSource, SouthWestHighResolutionVerboseWithParameters) {
  Words argv = command(-33.8, -70.6, [](RunSettings& s) {
    s.talkwget = "";
    s.AddiCommand = "-nv --no-proxy ";
    s._RES_MULTUPLYER = 1.5;
    s._FILEPREFIX = "t";
  });
  EXPECT_EQ(argv,
            (Words{"wget", "-nd", "-t", "7", "-nv", "--no-proxy", "-O",
                   "maps/t198--33.8000--70.6000.gif",
                   agent("&CenP=-33.800000,-70.600000&Lang=WLD0409"
                         "&Alti=50&Size=1998,1998&Offs=0.000000,0.000000")}));
}

TEST(DirectSource, RegionCodePerTileAndWorldView) {
  EXPECT_NE(command(40, -100).back().find("&Lang=USA0409&"), std::string::npos);
  EXPECT_NE(command(47, 1, [](RunSettings& s) { s._wld = true; })
                .back()
                .find("&Lang=WLD0409&"),
            std::string::npos);
}

}  // namespace
}  // namespace tilegrab
