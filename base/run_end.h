// Ending a run from deep inside it.  The part that ends the run has already
// printed its message; the driver turns this into the exit status.
#pragma once

#include <string_view>

#include "base/console.h"
#include "base/exit_status.h"
#include "base/stop_signal.h"

namespace tilegrab {

struct RunEnded {
  ExitStatus status;
};

// Throws RunEnded{status}.  Never returns.
[[noreturn]] void end_run(ExitStatus status);

// Prints `message` and ends the run with `status`: how a refused input
// ends it.
[[noreturn]] void refuse(Console& console, std::string_view message,
                         ExitStatus status);

// Ends the run when the user asked it to stop: "*** Interrupted." for
// SIGINT, "*** Terminated." for SIGTERM, with kInterrupted or kTerminated.
void end_if_stopped(Console& console, StopSignal& stop);

}  // namespace tilegrab
