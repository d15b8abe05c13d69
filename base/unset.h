// The value of a coordinate or area size that no option has set: the
// command line's request starts with it, and the coverage area tells by
// it which of its inputs were given.
#pragma once

namespace tilegrab {

inline constexpr double kUnset = 999999999.0;

}  // namespace tilegrab
