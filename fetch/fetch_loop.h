// The tile fetch loop: every tile of the grid walk through the edition's
// image source, the conversion, the index line and the pause; then the
// failure count.
#pragma once

#include "core/settings.h"
#include "core/world.h"
#include "editions/edition.h"
#include "fetch/map_index.h"

namespace tilegrab {

// Runs the loop and its end steps.  Returns the final exit status, 0 when
// no tile failed and 127 otherwise; ends the run with 2 or 3 on the fatal
// exits.
int run_fetch_loop(RunSettings& settings, const Edition& edition, World& world,
                   MapIndex& index, const ActualScale& scale);

// The tile name: prefix, scale in thousands, latitude, longitude.
std::string tile_name(const std::string& prefix, int actual_scale, double lat,
                      double lon);

}  // namespace tilegrab
