#include "app/driver.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/layer_settings.h"
#include "app/options.h"
#include "app/tile_list.h"
#include "base/run_end.h"
#include "base/text_format.h"
#include "fetch/fetch_loop.h"
#include "fetch/map_index.h"
#include "fetch/maps_lock.h"
#include "fetch/progress.h"
#include "fetch/resume.h"
#include "fetch/work_directory.h"

namespace tilegrab {

RunRequest start_request(const Edition& edition) {
  RunRequest request;
  request.resolution_multiplier = edition.start_resolution_multiplier;
  request.signature = std::string(edition.default_signature);
  return request;
}

namespace {

// "You are violating the map servers copyright!": the announcement's
// wording, kept as it stands.
std::string announcement(int count) {
  return "You are about to download about " + std::to_string(count) +
         " file(s).\nYou are violating the map servers copyright!\n"
         "Downloading files:\n";
}

// The tiles of every scale of the run.
std::size_t tiles_of_run(const std::vector<ScaleRun>& plans) {
  std::size_t total = 0;
  for (const ScaleRun& scale : plans) total += scale.plan.tiles.size();
  return total;
}

// What each scale prints before its tiles: the coordinate line again for
// every scale after the first, then the scale report that ends it.
void report_scale(const std::vector<ScaleRun>& plans, std::size_t i,
                  const Edition& edition, Console& console) {
  const ScaleRun& scale = plans[i];
  if (i > 0) console.print(scale.coordinate_line);
  console.print(
      edition.scale_report(scale.plan.snapped_scale, scale.plan.actual_scale));
}

// --list: each scale's reports as usual, then its tiles instead of the
// downloads; one count for the run at the end.  No file, no directory, no
// program.
ExitStatus list_run(const RunRequest& request,
                    const std::vector<ScaleRun>& plans, const Edition& edition,
                    Console& console) {
  for (std::size_t i = 0; i < plans.size(); ++i) {
    report_scale(plans, i, edition, console);
    console.print(tile_list(request.tile_prefix, plans[i].plan));
  }
  console.print(tile_count_line(tiles_of_run(plans)));
  return ExitStatus::kDone;
}

// Each scale as a run of its own would print and fetch it, into the same
// maps directory and index; one progress, one resumed index and one
// failure count for them all.
ExitStatus fetch_run(const RunRequest& request,
                     const std::vector<ScaleRun>& plans, const Edition& edition,
                     const Platform& platform) {
  Console& console = platform.console;
  // The maps directory is opened here once, and never again by its path:
  // every file of the run is made within the directory held open.
  std::unique_ptr<MapIndex> index =
      MapIndex::open(request.maps_dir, platform.directories, console);
  OpenDirectory& maps = index->directory();
  // The directory is there now; it is this run's until the run ends.
  MapsLock lock(request.maps_dir, maps, platform.directories, console);
  // Another run of this user that was killed at once left its working
  // directory; no run is using one while this one holds the lock.
  if (lock.held()) WorkDirectory::remove_leftovers(maps, platform.directories);
  WorkDirectory work(request.maps_dir, maps, platform.directories);
  std::optional<Resume> resume;
  if (request.resume) resume = Resume::read(request.maps_dir, maps, console);
  const std::size_t total = tiles_of_run(plans);
  const FetchSettings fetching = fetch_settings(request);
  const SourceSettings sourcing = source_settings(request);
  Progress progress(
      console, platform.clock,
      progress_style(request.progress, console.error_is_terminal()), total);
  const FetchWorld fetch_world{console, platform.clock, platform.stop,
                               platform.programs};
  int failures = 0;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const ScaleRun& scale = plans[i];
    report_scale(plans, i, edition, console);
    console.print(announcement(scale.announced));
    std::unique_ptr<ImageSource> source = edition.make_image_source(
        {sourcing, scale.plan, platform.programs, console, work});
    failures += fetch_tiles({fetching, scale.plan, edition.cant_execute_wget,
                             progress, resume ? &*resume : nullptr, work, lock},
                            *source, *index, fetch_world);
  }
  // A stop asked for after the last tile's pause still ends the run as
  // one during the tiles does.
  end_if_stopped(console, platform.stop);
  progress.finish();
  if (resume)
    console.print_error(text_format(
        "tilegrab: %d of %zu tiles skipped: already in %s%s with their "
        "PNG.\n",
        resume->skipped(), total, request.maps_dir.c_str(), kIndexFileName));
  console.print(text_format("\nFailcount: %i\n", failures));
  index->close();
  return failures == 0 ? ExitStatus::kDone : ExitStatus::kSomeTilesFailed;
}

ExitStatus run(int argc, const char* const* argv, const Edition& edition,
               const Platform& platform) {
  Console& console = platform.console;
  RunRequest request = start_request(edition);
  parse_options(argc, argv, edition, request, console);
  console.print(request.degrees_minutes ? "Coordinate format set to DD.MMmm\n"
                                        : "Coordinate format set to DD.dddd\n");
  // Planning prints up to the first coordinate line and writes down every
  // scale's tiles; nothing is fetched or created before that.
  const std::vector<ScaleRun> plans =
      plan_run(request, edition, platform.files, console, platform.stop);
  // Planning fetches nothing; a stop asked for during it is acted on here
  // at the latest, before the maps directory is even made.
  end_if_stopped(console, platform.stop);
  if (request.list_only) return list_run(request, plans, edition, console);
  return fetch_run(request, plans, edition, platform);
}

}  // namespace

int run_tilegrab(int argc, const char* const* argv, const Edition& edition,
                 const Platform& platform) {
  try {
    return static_cast<int>(run(argc, argv, edition, platform));
  } catch (const RunEnded& end) {
    return static_cast<int>(end.status);
  }
}

}  // namespace tilegrab
