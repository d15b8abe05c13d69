/*
 * Carries one run from the edition's start values to the exit status. A single RunSettings object
 * passes through every step: options overwrite the start values, derived values and the coverage
 * area build on the options, and the tile count, map index and fetch loop read the result. The
 * order therefore matters. A step that has to stop early throws RunEnded, which run_tilegrab turns
 * into the returned status.
 */
#include "core/driver.h"

#include <string>

#include "core/options.h"
#include "core/run_end.h"
#include "core/settings.h"
#include "fetch/fetch_loop.h"
#include "fetch/map_index.h"
#include "geo/coverage_area.h"
#include "geo/scale.h"
#include "geo/tile_grid.h"

namespace tilegrab {

RunSettings start_settings(const Edition& edition) {
  RunSettings s;
  s._RES_MULTUPLYER = edition.start_RES_MULTUPLYER;
  s.signature = std::string(edition.default_signature);
  return s;
}

// Call this after the options are read, since they can change _RES_MULTUPLYER: 1.0 gives a
// longitude divider of about 6.67, and 1.5 gives 10.
void derive_values(RunSettings& s, const Edition& edition) {
  edition.derive_resolution(s);
  s._LAT_OVERLAP_DIVIDER = 10.0;
  // Wider images overlap less in longitude.
  s._LON_OVERLAP_DIVIDER = 10.0 * s._RES_MULTUPLYER / 1.5;
}

namespace {

std::string announcement(int count) {
  return "You are about to download about " + std::to_string(count) +
         " file(s).\nYou are violating the map servers copyright!\n"
         "Downloading files:\n";
}

int run(int argc, const char* const* argv, const Edition& edition,
        World& world) {
  RunSettings s = start_settings(edition);
  parse_options(argc, argv, edition, s, world);
  // Printed after parsing, because -f decides the notation and -h must end the run without this
  // line.
  world.print(s.inmin ? "Coordinate format set to DD.MMmm\n"
                      : "Coordinate format set to DD.dddd\n");
  derive_values(s, edition);
  resolve_coverage_area(s, world);

  // The count still sees the requested scale; everything after it the
  // snapped one.
  int snapped = get_scales(s._scale);
  int count = file_count(s._slat, s._slon, s._endlat, s._endlon, s, edition);
  s._scale = snapped;

  std::unique_ptr<MapIndex> index = MapIndex::open(s, world);
  ActualScale scale = edition.actual_scale(s._scale);
  world.print(edition.scale_report(s._scale, scale.actual));
  world.print(announcement(count));
  return run_fetch_loop(s, edition, world, *index, scale);
}

}  // namespace

int run_tilegrab(int argc, const char* const* argv, const Edition& edition,
                 World& world) {
  // Other exception types are not caught here and pass on to the caller.
  try {
    return run(argc, argv, edition, world);
  } catch (const RunEnded& end) {
    return end.status;
  }
}

}  // namespace tilegrab
