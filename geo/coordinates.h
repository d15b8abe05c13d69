// Coordinate notation: DD.MMmm (degrees and minutes) to decimal degrees.
#pragma once

#include <optional>

namespace tilegrab {

// A DD.MMmm value in decimal degrees; nullopt when its minutes are above
// sixty or it is no finite number.
std::optional<double> degrees_from_minutes(double value);

}  // namespace tilegrab
