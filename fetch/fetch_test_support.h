// Test support for the fetch phase: the settings and a plan as the driver
// leaves them for the fetch loop, an image source that asks wget for the
// GIF, and fake wget and gif2png programs inside a FakeWorld.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fetch/commands.h"
#include "fetch/fetch_loop.h"
#include "fetch/image_source.h"
#include "geo/tile_plan.h"
#include "tests/fake_world.h"

namespace tilegrab::testing {

// What a command line without options leaves the fetch loop and the
// image sources: maps/, the prefix "m", wget told -q, the pause, the road
// map and no signature.
inline FetchSettings plain_fetch_settings() {
  return {"maps/", "m", true, false};
}
inline SourceSettings plain_source_settings() {
  return {"maps/", {"-q", ""}, false, ""};
}

// One row of two tiles at 47 N, from 1 E to 1.5 E: the direct edition's
// plan at the snapped scale 300000 (actual scale 197500, zoom level 50,
// 1332 pixels).  The second tile lies one longitude step east, at
// 1.861531.
inline ScalePlan one_row_plan(int snapped = 300000) {
  ScalePlan plan;
  plan.borders = {47.0, 1.0, 47.5, 1.5};
  plan.snapped_scale = snapped;
  plan.actual_scale = 197500;
  plan.zoom_level = 50;
  plan.image_width = plan.image_height = 1332.0;
  plan.lat_overlap_divider = 10.0;
  plan.lon_overlap_divider = 10.0 / 1.5;
  plan.walk_steps = {0.5529999999999999, 0.5972399999999999, 10.0 / 1.5};
  plan.tiles = *plan_tiles(plan.borders, plan.walk_steps, kMaxPlannedTiles);
  return plan;
}

// An image source that downloads the tile's GIF with one wget, and notes
// its opening and closing among the world's events.
class WgetSource : public ImageSource {
 public:
  WgetSource(const SourceSettings& settings, FakeWorld& world)
      : settings_(settings), world_(world) {}

  void source_open() override { world_.events.push_back("source:open"); }
  std::vector<std::string> source_command(const Tile& tile) override {
    std::vector<std::string> argv =
        wget_prefix(settings_.wget, gif_path(settings_.maps_dir, tile.name));
    argv.push_back("http://tiles.test/" + tile.name);
    return argv;
  }
  bool source_complete(const Tile&, std::string&) override { return true; }
  void source_close() override { world_.events.push_back("source:close"); }

 private:
  const SourceSettings& settings_;
  FakeWorld& world_;
};

// The value behind the first "-O" of an argument vector.
inline std::string output_of(const std::vector<std::string>& argv) {
  for (std::size_t i = 0; i + 1 < argv.size(); ++i)
    if (argv[i] == "-O" && argv[0] == "wget") return argv[i + 1];
  return "";
}

// How the fake programs answer, call by call; calls beyond a list succeed.
struct ToolPlan {
  std::vector<CommandStatus> wget = {};
  std::vector<CommandStatus> gif2png = {};
  // Whether each gif2png call leaves its PNG; beyond the list it does when
  // it succeeds.
  std::vector<bool> png_written = {};
  // What a download into tmp.htm writes.
  std::string page = {};
};

// wget writes its output file when it succeeds; gif2png writes the PNG
// beside its GIF and removes the GIF, as "-d" asks.
inline void install_tools(FakeWorld& world, const ToolPlan& plan) {
  auto wget_calls = std::make_shared<std::size_t>(0);
  auto gif2png_calls = std::make_shared<std::size_t>(0);
  world.on_run = [&world, plan, wget_calls,
                  gif2png_calls](const std::vector<std::string>& argv) {
    if (argv[0] == "wget") {
      std::size_t call = (*wget_calls)++;
      CommandStatus status =
          call < plan.wget.size() ? plan.wget[call] : CommandStatus{};
      std::string out = output_of(argv);
      if (status.succeeded()) {
        bool page = out.size() >= 7 && out.ends_with("tmp.htm");
        world.put(out, page ? plan.page : "GIF89a");
      }
      return status;
    }
    std::size_t call = (*gif2png_calls)++;
    CommandStatus status =
        call < plan.gif2png.size() ? plan.gif2png[call] : CommandStatus{};
    bool writes = call < plan.png_written.size() ? plan.png_written[call]
                                                 : status.succeeded();
    const std::string& gif = argv.back();
    if (writes) {
      world.put(gif.substr(0, gif.size() - 4) + ".png", "PNG");
      world.files.erase(gif);
    }
    return status;
  };
}

inline CommandStatus exited(int status) {
  return {CommandStatus::kFinished, status};
}
inline CommandStatus not_found() { return {CommandStatus::kNotFound, 127}; }
inline CommandStatus not_started() {
  return {CommandStatus::kCouldNotStart, -1};
}

}  // namespace tilegrab::testing
