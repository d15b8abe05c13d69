// The run sequence of one tilegrab run, from the command line to the exit
// status.
#pragma once

#include "base/settings.h"
#include "base/world.h"
#include "editions/edition.h"

namespace tilegrab {

// The request as a run starts: the common start values and the edition's
// own.
RunRequest start_request(const Edition& edition);

// What planning derives before the area is known: the image size and the
// two overlap dividers.
RunPlan start_plan(const RunRequest& request, const Edition& edition);

// Settles the scales once the borders are known: snapped, zoom level and
// actual scale, and the steps of the grid the fetch loop walks.
void settle_scales(RunPlan& plan, const RunRequest& request,
                   const Edition& edition);

// Writes down the tiles the walk of `plan` hands on.  More than a run
// could ever fetch ends the run with 14, as an area too large does.
void settle_tiles(RunPlan& plan, World& world);

// Runs tilegrab with the command line and returns the exit status.
int run_tilegrab(int argc, const char* const* argv, const Edition& edition,
                 World& world);

}  // namespace tilegrab
