#include "fetch/fetch_loop.h"

#include <cmath>

#include "core/proxy_hint.h"
#include "core/run_end.h"
#include "core/text_format.h"
#include "fetch/commands.h"
#include "geo/tile_grid.h"

namespace tilegrab {

namespace {

constexpr std::string_view kCantExecuteGif2png =
    "Can't execute gif2png. Check is gif2png utility available and is "
    "download directory exist and readable/writable.\n";

// Six lines; wget honours http_proxy in its own environment.
std::string download_problem() {
  return "Download problem. If you need use proxy run Console (terminal) "
         "and enter:\n" +
         proxy_setup_lines();
}

// The per-tile steps.  A tile that fails in any step adds exactly one to
// _failcount; the two fatal exits close the map index and end the run.
class TileSteps {
 public:
  TileSteps(RunSettings& settings, const Edition& edition, World& world,
            MapIndex& index, const ActualScale& scale, ImageSource& source)
      : settings_(settings),
        edition_(edition),
        world_(world),
        index_(index),
        scale_(scale),
        source_(source) {}

  void run(double lat, double lon) {
    Tile tile{lat, lon,
              tile_name(settings_._FILEPREFIX, scale_.actual, lat, lon)};
    if (!obtain_image(tile) || !convert(tile) || !add_index_line(tile))
      ++settings_._failcount;
    pause();
  }

 private:
  // The image source's command, then whatever the source still has to do.
  bool obtain_image(const Tile& tile) {
    CommandStatus status = world_.run_program(source_.source_command(tile));
    if (status.outcome == CommandStatus::kCouldNotStart)
      fatal(edition_.cant_execute_wget, 2);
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
        world_.run_program(conversion_command(settings_, tile.name));
    if (status.outcome == CommandStatus::kCouldNotStart)
      fatal(kCantExecuteGif2png, 3);
    std::string png = png_path(settings_, tile.name);
    if (world_.is_file(png)) return true;
    world_.print("*** No " + png +
                 " after the conversion; check that gif2png is installed "
                 "and can read and write the maps directory.\n");
    return false;
  }

  bool add_index_line(const Tile& tile) {
    if (index_.append_line(tile.name, scale_.actual, settings_._h_res,
                           settings_._v_res, tile.lat, tile.lon))
      return true;
    world_.print("*** Can't write the line of " + tile.name + ".png to " +
                 settings_._CONFIG_DIR + settings_._KOORD_FILE +
                 "; check the free space and permissions there.\n");
    return false;
  }

  void pause() {
    if (!settings_._polite) world_.sleep_seconds(1);
  }

  [[noreturn]] void fatal(std::string_view message, int status) {
    ++settings_._failcount;
    index_.close();
    refuse(world_, message, status);
  }

  RunSettings& settings_;
  const Edition& edition_;
  World& world_;
  MapIndex& index_;
  const ActualScale& scale_;
  ImageSource& source_;
};

}  // namespace

std::string tile_name(const std::string& prefix, int actual_scale, double lat,
                      double lon) {
  // Halfway thousands go to the even neighbour: 197500 gives 198, 592500
  // gives 592.
  long thousands = std::lrint(actual_scale / 1000.0);
  return text_format("%s%ld-%.4f-%.4f", prefix.c_str(), thousands, lat, lon);
}

int run_fetch_loop(RunSettings& settings, const Edition& edition, World& world,
                   MapIndex& index, const ActualScale& scale) {
  SourceContext context{settings, world, scale.zoom_level, scale.actual};
  std::unique_ptr<ImageSource> source = edition.make_image_source(context);
  source->source_open();
  TileSteps steps(settings, edition, world, index, scale, *source);
  walk_grid(settings, edition, scale.actual,
            [&steps](double lat, double lon) { steps.run(lat, lon); });
  source->source_close();
  world.print(text_format("\nFailcount: %i\n", settings._failcount));
  index.close();
  return settings._failcount == 0 ? 0 : 127;
}

}  // namespace tilegrab
