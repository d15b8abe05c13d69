// Ending a run from deep inside it.  The part that ends the run has already
// printed its message; the driver turns this into the exit status.
#pragma once

#include <string_view>

#include "base/world.h"

namespace tilegrab {

struct RunEnded {
  int status;
};

// Throws RunEnded{status}.  Never returns.
[[noreturn]] void end_run(int status);

// Prints `message` and ends the run with `status`: how a refused input
// ends it.
[[noreturn]] void refuse(World& world, std::string_view message, int status);

}  // namespace tilegrab
