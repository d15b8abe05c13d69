// Test support for the fetch phase: the settings and a plan as the driver
// leaves them for the fetch loop, an image source that asks wget for the
// GIF, and fake wget and gif2png programs inside a FakeWorld.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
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
  plan.image_size = {1332.0, 1332.0};
  plan.lat_overlap_divider = 10.0;
  plan.lon_overlap_divider = 10.0 / 1.5;
  plan.walk_steps = {0.5529999999999999, 0.5972399999999999, 10.0 / 1.5};
  plan.tiles = *plan_tiles(plan.borders, plan.walk_steps, kMaxPlannedTiles);
  return plan;
}

// A GIF of one 1x1 image: header, screen with a two-colour table, a
// graphic control extension, the image with its data, the trailer.
inline std::string small_gif() {
  return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) +
         std::string("\x00\x00\x00\xff\xff\xff", 6) +
         std::string("\x21\xf9\x04\x00\x00\x00\x00\x00", 8) +
         std::string("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10) +
         std::string("\x02\x02\x44\x01\x00", 5) + "\x3b";
}

// The start of a PNG of width x height pixels: its signature and header.
inline std::string png_header(unsigned width, unsigned height) {
  std::string png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
  for (unsigned value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      png += static_cast<char>((value >> shift) & 0xff);
  return png + std::string("\x08\x03\x00\x00\x00", 5);
}

// An image source that downloads the tile's GIF with one wget into the
// working directory, and notes its opening and closing among the world's
// events.
class WgetSource : public ImageSource {
 public:
  WgetSource(const SourceSettings& settings, FakeWorld& world,
             WorkDirectory& work)
      : settings_(settings), world_(world), work_(work) {}

  void source_open() override { world_.events.push_back("source:open"); }
  Download source_command(const Tile& tile) override {
    std::string gif = gif_path("", work_file_name(tile.name));
    std::vector<std::string> argv = wget_prefix(settings_.wget, gif);
    argv.push_back("http://tiles.test/" + tile.name);
    return {argv, {tile.deadline, gif, kImageSizeLimit, &work_.directory()}};
  }
  bool source_complete(const Tile&, std::string&) override { return true; }
  void source_close() override { world_.events.push_back("source:close"); }

 private:
  const SourceSettings& settings_;
  FakeWorld& world_;
  WorkDirectory& work_;
};

// The maps directory "maps/" of a world, opened, and the run's working
// directory made in it as a run makes it: maps/.tilegrab-work-100001/.
struct MadeWork {
  explicit MadeWork(FakeWorld& world)
      : maps(open_maps(world)), work("maps/", *maps, world) {
    std::string reason;
    if (!work.ready(reason)) std::abort();
  }

  static std::unique_ptr<OpenDirectory> open_maps(FakeWorld& world) {
    world.directories.insert("maps");
    std::string reason;
    std::unique_ptr<OpenDirectory> maps = world.open_directory("maps/", reason);
    if (!maps) std::abort();
    return maps;
  }

  std::unique_ptr<OpenDirectory> maps;
  WorkDirectory work;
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
  // What any other download writes, call by call among the downloads
  // that are not pages; beyond the list a whole GIF.
  std::vector<std::string> images = {};
  // The size of the PNGs gif2png writes; 0: the size the last image
  // download asked for ("Size=W,H" of the agent, "W900H900" of the page's
  // address), or else 1332 pixels square.
  unsigned png_width = 0;
  unsigned png_height = 0;
};

// The size an image download's address asks for, as ToolPlan tells.
inline std::pair<unsigned, unsigned> size_asked(const std::string& address) {
  std::size_t size = address.find("Size=");
  if (size != std::string::npos) {
    unsigned width = 0;
    unsigned height = 0;
    if (std::sscanf(address.c_str() + size, "Size=%u,%u", &width, &height) == 2)
      return {width, height};
  }
  if (address.find("W900H900") != std::string::npos) return {900, 900};
  return {1332, 1332};
}

// wget writes its output file when it succeeds; gif2png writes the PNG
// beside its GIF and removes the GIF, as "-d" asks.
inline void install_tools(FakeWorld& world, const ToolPlan& plan) {
  auto wget_calls = std::make_shared<std::size_t>(0);
  auto image_calls = std::make_shared<std::size_t>(0);
  auto gif2png_calls = std::make_shared<std::size_t>(0);
  auto asked = std::make_shared<std::pair<unsigned, unsigned>>(1332, 1332);
  world.on_run = [&world, plan, wget_calls, image_calls, gif2png_calls,
                  asked](const std::vector<std::string>& argv) {
    if (argv[0] == "wget") {
      std::size_t call = (*wget_calls)++;
      CommandStatus status =
          call < plan.wget.size() ? plan.wget[call] : CommandStatus{};
      // Named within the directory the program runs in.
      std::string out = world.run_directory + output_of(argv);
      bool page = out.size() >= 7 && out.ends_with("tmp.htm");
      std::size_t image = page ? 0 : (*image_calls)++;
      if (!page) *asked = size_asked(argv.back());
      if (status.succeeded()) {
        if (page)
          world.put(out, plan.page);
        else
          world.put(out, image < plan.images.size() ? plan.images[image]
                                                    : small_gif());
      }
      return status;
    }
    std::size_t call = (*gif2png_calls)++;
    CommandStatus status =
        call < plan.gif2png.size() ? plan.gif2png[call] : CommandStatus{};
    bool writes = call < plan.png_written.size() ? plan.png_written[call]
                                                 : status.succeeded();
    const std::string gif = world.run_directory + argv.back();
    if (writes) {
      world.put(gif.substr(0, gif.size() - 4) + ".png",
                plan.png_width != 0
                    ? png_header(plan.png_width, plan.png_height)
                    : png_header(asked->first, asked->second));
      world.files.erase(gif);
    }
    return status;
  };
}

// How long the fake programs take on the fake clock.
struct ProgramTimes {
  double wget = 0.0;
  double gif2png = 0.0;
};

// One run of wget: a request to the map service, from its start to its
// end on the fake clock, and where its answer went.
struct Request {
  double start = 0.0;
  double end = 0.0;
  std::string output;
};

// Wraps the programs that install_tools() put in place: each run moves
// the clock on by its program's time, and every wget is noted in
// `requests`.
inline void take_time(FakeWorld& world, ProgramTimes times,
                      std::vector<Request>& requests) {
  auto tools = world.on_run;
  world.on_run = [&world, &requests, times,
                  tools](const std::vector<std::string>& argv) {
    const double start = world.clock;
    const bool wget = argv[0] == "wget";
    world.clock += wget ? times.wget : times.gif2png;
    if (wget)
      requests.push_back(
          {start, world.clock, world.run_directory + output_of(argv)});
    return tools(argv);
  };
}

// The gaps between one request's end and the next one's start.
inline std::vector<double> gaps_between(const std::vector<Request>& requests) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < requests.size(); ++i)
    gaps.push_back(requests[i].start - requests[i - 1].end);
  return gaps;
}

inline CommandStatus exited(int status) {
  return {CommandStatus::kFinished, status};
}
inline CommandStatus not_found() { return {CommandStatus::kNotFound, 127}; }
inline CommandStatus not_started() {
  return {CommandStatus::kCouldNotStart, -1};
}
// Found on PATH, but the system refused to run it with `error` (errno).
inline CommandStatus cannot_run(int error) {
  return {CommandStatus::kCannotRun, error};
}

}  // namespace tilegrab::testing
