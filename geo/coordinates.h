// Coordinate notation: DD.MMmm (degrees and minutes) to decimal degrees.
#pragma once

#include "core/world.h"

namespace tilegrab {

// Converts a DD.MMmm value to decimal degrees.  Minutes above sixty print
// the bad-format message and end the run with status 7.
double min_to_deg(double value, World& world);

}  // namespace tilegrab
