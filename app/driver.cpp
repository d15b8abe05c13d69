#include "app/driver.h"

#include <string>

#include "app/area_report.h"
#include "app/options.h"
#include "base/run_end.h"
#include "base/text_format.h"
#include "fetch/fetch_loop.h"
#include "fetch/map_index.h"
#include "fetch/maps_lock.h"
#include "geo/scale.h"
#include "geo/tile_grid.h"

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

namespace {

// "You are violating the map servers copyright!": the announcement's
// wording, kept as it stands.
std::string announcement(int count) {
  return "You are about to download about " + std::to_string(count) +
         " file(s).\nYou are violating the map servers copyright!\n"
         "Downloading files:\n";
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

  // The announced count is made with the requested scale; everything
  // after it works with the snapped one.
  int count =
      count_tiles(plan.borders, grid_steps(edition, request.requested_scale,
                                           request.resolution_multiplier,
                                           plan.lat_overlap_divider,
                                           plan.lon_overlap_divider));

  // Planning fetches nothing; a stop asked for during it is acted on here,
  // before the map index is even opened.
  end_if_stopped(world);
  std::unique_ptr<MapIndex> index = MapIndex::open(request.maps_dir, world);
  // The directory is there now; it is this run's until the run ends.
  std::unique_ptr<HeldLock> lock = hold_maps_directory(request.maps_dir, world);
  world.print(edition.scale_report(plan.snapped_scale, plan.actual_scale));
  world.print(announcement(count));

  std::unique_ptr<ImageSource> source =
      edition.make_image_source({request, plan, world});
  int failures = fetch_tiles({request, plan, edition.cant_execute_wget},
                             *source, *index, world);
  end_if_stopped(world);
  world.print(text_format("\nFailcount: %i\n", failures));
  index->close();
  return failures == 0 ? 0 : 127;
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
