// Ending a run from deep inside it.  The part that ends the run has already
// printed its message; the driver turns this into the exit status.
#pragma once

namespace tilegrab {

struct RunEnded {
  int status;
};

// Throws RunEnded{status}.  Never returns.
[[noreturn]] void end_run(int status);

}  // namespace tilegrab
