#include "fetch/fetch_loop.h"

#include <cmath>

#include "base/proxy_hint.h"
#include "base/run_end.h"
#include "base/text_format.h"
#include "fetch/commands.h"
#include "geo/tile_grid.h"

namespace tilegrab {

namespace {

// "Check is gif2png utility available and is download directory exist":
// the message's wording, kept as it stands.
constexpr std::string_view kCantExecuteGif2png =
    "Can't execute gif2png. Check is gif2png utility available and is "
    "download directory exist and readable/writable.\n";

// Six lines; wget honours http_proxy in its own environment.  "If you need
// use proxy": the message's wording, kept as it stands.
std::string download_problem() {
  return "Download problem. If you need use proxy run Console (terminal) "
         "and enter:\n" +
         proxy_setup_lines();
}

// The per-tile steps.  A tile that fails in any step counts once; the two
// fatal exits close the map index and end the run.
class TileSteps {
 public:
  TileSteps(const FetchJob& job, ImageSource& source, MapIndex& index,
            World& world)
      : job_(job),
        maps_dir_(job.request.maps_dir),
        source_(source),
        index_(index),
        world_(world) {}

  void run(double lat, double lon) {
    // Between tiles is where a walk may end at any moment.
    end_if_stopped(world_);
    Tile tile{
        lat, lon,
        tile_name(job_.request.tile_prefix, job_.plan.actual_scale, lat, lon)};
    if (!obtain_image(tile) || !convert(tile) || !add_index_line(tile))
      ++failures_;
    pause();
  }

  int failures() const { return failures_; }

 private:
  // The image source's command, then whatever the source still has to do.
  bool obtain_image(const Tile& tile) {
    CommandStatus status = world_.run_program(source_.source_command(tile));
    if (status.outcome == CommandStatus::kCouldNotStart)
      fatal(job_.cant_execute_wget, 2);
    if (!status.succeeded()) {
      world_.print(download_problem());
      return false;
    }
    return source_.source_complete(tile);
  }

  // The converter's status tells little (a missing gif2png looks like any
  // other failure), so the PNG itself decides.
  bool convert(const Tile& tile) {
    CommandStatus status =
        world_.run_program(conversion_command(maps_dir_, tile.name));
    if (status.outcome == CommandStatus::kCouldNotStart)
      fatal(kCantExecuteGif2png, 3);
    std::string png = png_path(maps_dir_, tile.name);
    if (world_.is_file(png)) return true;
    world_.print("*** No " + png +
                 " after the conversion; check that gif2png is installed "
                 "and can read and write the maps directory.\n");
    return false;
  }

  bool add_index_line(const Tile& tile) {
    const RunPlan& plan = job_.plan;
    if (index_.append_line(tile.name, plan.actual_scale, plan.image_width,
                           plan.image_height, tile.lat, tile.lon))
      return true;
    world_.print("*** Can't write the line of " + tile.name + ".png to " +
                 maps_dir_ + kIndexFileName +
                 "; check the free space and permissions there.\n");
    return false;
  }

  void pause() {
    if (!job_.request.no_pause) world_.sleep_seconds(1);
  }

  [[noreturn]] void fatal(std::string_view message, int status) {
    index_.close();
    refuse(world_, message, status);
  }

  const FetchJob& job_;
  const std::string& maps_dir_;
  ImageSource& source_;
  MapIndex& index_;
  World& world_;
  int failures_ = 0;
};

}  // namespace

std::string tile_name(const std::string& prefix, int actual_scale, double lat,
                      double lon) {
  // Halfway thousands go to the even neighbour: 197500 gives 198, 592500
  // gives 592.
  long thousands = std::lrint(actual_scale / 1000.0);
  return text_format("%s%ld-%.4f-%.4f", prefix.c_str(), thousands, lat, lon);
}

int fetch_tiles(const FetchJob& job, ImageSource& source, MapIndex& index,
                World& world) {
  source.source_open();
  TileSteps steps(job, source, index, world);
  const RunPlan& plan = job.plan;
  walk_grid(plan.borders, plan.walk_steps, plan.snapped_scale,
            [&steps](double lat, double lon) { steps.run(lat, lon); });
  source.source_close();
  return steps.failures();
}

}  // namespace tilegrab
