// The run sequence of one tilegrab run, from the command line to the exit
// status.
#pragma once

#include "app/run_plans.h"
#include "base/clock.h"
#include "base/console.h"
#include "base/directories.h"
#include "base/files.h"
#include "base/programs.h"
#include "base/stop_signal.h"
#include "command/settings.h"
#include "editions/edition.h"

namespace tilegrab {

// The request as a run starts: the common start values and the edition's
// own.
RunRequest start_request(const Edition& edition);

// Every seam a run acts through, which main makes (the POSIX ones) and
// the driver hands down, each part only to what uses it.
struct Platform {
  Console& console;
  Clock& clock;
  StopSignal& stop;
  Programs& programs;
  Files& files;
  Directories& directories;
};

// Runs tilegrab with the command line and returns the exit status.
int run_tilegrab(int argc, const char* const* argv, const Edition& edition,
                 const Platform& platform);

}  // namespace tilegrab
