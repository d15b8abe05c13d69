#include "app/driver.h"

#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "base/run_end.h"
#include "base/text_format.h"
#include "fetch/fetch_loop.h"
#include "fetch/map_index.h"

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

int run(int argc, const char* const* argv, const Edition& edition,
        World& world) {
  RunRequest request = start_request(edition);
  parse_options(argc, argv, edition, request, world);
  world.print(request.degrees_minutes ? "Coordinate format set to DD.MMmm\n"
                                      : "Coordinate format set to DD.dddd\n");
  // Planning prints up to the first coordinate line; nothing is fetched
  // or created before every scale is planned.
  const std::vector<ScalePlan> plans = plan_run(request, edition, world);

  std::unique_ptr<MapIndex> index = MapIndex::open(request.maps_dir, world);
  // Each scale as a run of its own would print and fetch it, into the
  // same maps directory and index; one failure count for them all.
  int failures = 0;
  for (std::size_t i = 0; i < plans.size(); ++i) {
    const ScalePlan& scale = plans[i];
    if (i > 0) world.print(scale.coordinate_line);
    world.print(edition.scale_report(scale.plan.snapped_scale,
                                     scale.plan.actual_scale));
    world.print(announcement(scale.announced));
    std::unique_ptr<ImageSource> source =
        edition.make_image_source({request, scale.plan, world});
    failures += fetch_tiles({request, scale.plan, edition.cant_execute_wget},
                            *source, *index, world);
  }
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
