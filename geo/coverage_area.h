// Coverage area: centre and size, or four borders, resolved into four
// borders in decimal degrees with each start not above its end.
#pragma once

#include "core/settings.h"
#include "core/world.h"

namespace tilegrab {

// Prints the area report and the open coordinate line; ends the run with
// statuses 7 to 15 on missing or wrong input.
void resolve_coverage_area(RunSettings& settings, World& world);

}  // namespace tilegrab
