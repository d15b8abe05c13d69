// The run sequence of one tilegrab run, from the command line to the exit
// status.
#pragma once

#include "app/run_plans.h"
#include "command/settings.h"
#include "base/world.h"
#include "editions/edition.h"

namespace tilegrab {

// The request as a run starts: the common start values and the edition's
// own.
RunRequest start_request(const Edition& edition);

// Runs tilegrab with the command line and returns the exit status.
int run_tilegrab(int argc, const char* const* argv, const Edition& edition,
                 World& world);

}  // namespace tilegrab
