#include "app/driver.h"

#include <string>

#include "app/area_report.h"
#include "app/options.h"
#include "app/tile_list.h"
#include "base/run_end.h"
#include "base/text_format.h"
#include "fetch/fetch_loop.h"
#include "fetch/map_index.h"
#include "fetch/maps_lock.h"
#include "fetch/progress.h"
#include "fetch/resume.h"
#include "geo/scale.h"
#include "geo/tile_grid.h"
#include "geo/tile_plan.h"

namespace tilegrab {

RunRequest start_request(const Edition& edition) {
  RunRequest request;
  request.resolution_multiplier = edition.start_resolution_multiplier;
  request.signature = std::string(edition.default_signature);
  return request;
}

RunPlan start_plan(const RunRequest& request, const Edition& edition) {
  RunPlan plan;
  ImageSize size = edition.image_size(request.resolution_multiplier);
  plan.image_width = size.width;
  plan.image_height = size.height;
  OverlapDividers dividers = overlap_dividers(request.resolution_multiplier);
  plan.lat_overlap_divider = dividers.lat;
  plan.lon_overlap_divider = dividers.lon;
  return plan;
}

void settle_scales(RunPlan& plan, const RunRequest& request,
                   const Edition& edition) {
  plan.snapped_scale = snap_scale(request.requested_scale);
  ActualScale scale = edition.actual_scale(plan.snapped_scale);
  plan.zoom_level = scale.zoom_level;
  plan.actual_scale = scale.actual;
  plan.walk_steps =
      grid_steps(edition, plan.actual_scale, request.resolution_multiplier,
                 plan.lat_overlap_divider, plan.lon_overlap_divider);
}

void settle_tiles(RunPlan& plan, World& world) {
  // A long walk looks for a stop between its tiles.
  std::optional<std::vector<TileCentre>> tiles =
      plan_tiles(plan.borders, plan.walk_steps, plan.snapped_scale,
                 kMaxPlannedTiles, [&world] { end_if_stopped(world); });
  if (!tiles) {
    world.print_error(text_format(
        "tilegrab: more than %zu tiles cover this area at scale %i; choose "
        "a larger scale or a smaller area.\n",
        kMaxPlannedTiles, plan.actual_scale));
    end_run(14);
  }
  plan.tiles = std::move(*tiles);
}

namespace {

// "You are violating the map servers copyright!": the announcement's
// wording, kept as it stands.
std::string announcement(int count) {
  return "You are about to download about " + std::to_string(count) +
         " file(s).\nYou are violating the map servers copyright!\n"
         "Downloading files:\n";
}

// The announced count is made with the requested scale; everything after
// it works with the snapped one.
int announced_count(const RunPlan& plan, const RunRequest& request,
                    const Edition& edition) {
  return count_tiles(plan.borders, grid_steps(edition, request.requested_scale,
                                              request.resolution_multiplier,
                                              plan.lat_overlap_divider,
                                              plan.lon_overlap_divider));
}

// --list: the scale report ends the coordinate line as usual, then the
// tiles instead of the downloads.  No file, no directory, no program.
int list_run(const RunRequest& request, const RunPlan& plan,
             const Edition& edition, World& world) {
  world.print(edition.scale_report(plan.snapped_scale, plan.actual_scale));
  world.print(tile_list(request.tile_prefix, plan));
  world.print(tile_count_line(plan.tiles.size()));
  return 0;
}

int fetch_run(const RunRequest& request, const RunPlan& plan, int count,
              const Edition& edition, World& world) {
  std::unique_ptr<MapIndex> index = MapIndex::open(request.maps_dir, world);
  // The directory is there now; it is this run's until the run ends.
  std::unique_ptr<HeldLock> lock = hold_maps_directory(request.maps_dir, world);
  std::optional<Resume> resume;
  if (request.resume) resume = Resume::read(request.maps_dir, world);
  world.print(edition.scale_report(plan.snapped_scale, plan.actual_scale));
  world.print(announcement(count));

  Progress progress(world,
                    progress_style(request.progress, world.error_is_terminal()),
                    plan.tiles.size());
  std::unique_ptr<ImageSource> source =
      edition.make_image_source({request, plan, world});
  int failures = fetch_tiles({request, plan, edition.cant_execute_wget,
                              &progress, resume ? &*resume : nullptr},
                             *source, *index, world);
  // A stop asked for after the last tile's pause still ends the run as
  // one during the tiles does.
  end_if_stopped(world);
  progress.finish();
  if (resume)
    world.print_error(text_format(
        "tilegrab: %d of %zu tiles skipped: already in %s%s with their "
        "PNG.\n",
        resume->skipped(), plan.tiles.size(), request.maps_dir.c_str(),
        kIndexFileName));
  world.print(text_format("\nFailcount: %i\n", failures));
  index->close();
  return failures == 0 ? 0 : 127;
}

int run(int argc, const char* const* argv, const Edition& edition,
        World& world) {
  RunRequest request = start_request(edition);
  parse_options(argc, argv, edition, request, world);
  world.print(request.degrees_minutes ? "Coordinate format set to DD.MMmm\n"
                                      : "Coordinate format set to DD.dddd\n");
  RunPlan plan = start_plan(request, edition);
  plan.borders = report_coverage_area(request, world);
  settle_scales(plan, request, edition);
  settle_tiles(plan, world);
  // Planning fetches nothing; a stop asked for during it is acted on here
  // at the latest, before the maps directory is even made.
  end_if_stopped(world);
  if (request.list_only) return list_run(request, plan, edition, world);
  return fetch_run(request, plan, announced_count(plan, request, edition),
                   edition, world);
}

}  // namespace

int run_tilegrab(int argc, const char* const* argv, const Edition& edition,
                 World& world) {
  try {
    return run(argc, argv, edition, world);
  } catch (const RunEnded& end) {
    return end.status;
  }
}

}  // namespace tilegrab
