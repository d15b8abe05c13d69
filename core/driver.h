// The run sequence of one tilegrab run, from the command line to the exit
// status.
#pragma once

#include "core/world.h"
#include "editions/edition.h"

namespace tilegrab {

// Runs tilegrab with the command line and returns the exit status.
int run_tilegrab(int argc, const char* const* argv, const Edition& edition,
                 World& world);

}  // namespace tilegrab
