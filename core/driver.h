// The run sequence of one tilegrab run, from the command line to the exit
// status.
#pragma once

#include "core/settings.h"
#include "core/world.h"
#include "editions/edition.h"

namespace tilegrab {

// The run settings as a run starts: the common start values and the
// edition's own.
RunSettings start_settings(const Edition& edition);

// The image size and the two overlap dividers, from the options.
void derive_values(RunSettings& settings, const Edition& edition);

// Runs tilegrab with the command line and returns the exit status.
int run_tilegrab(int argc, const char* const* argv, const Edition& edition,
                 World& world);

}  // namespace tilegrab
