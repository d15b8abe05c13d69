// The coverage area as the run reports it: the header line, the open
// coordinate line, and the message and status of an area that cannot be
// used.
#pragma once

#include "base/settings.h"
#include "base/world.h"

namespace tilegrab {

// Prints the header, resolves the area of `request`, prints the
// coordinate line (four blanks and no line end, so that the scale report
// continues it) and returns the borders.  An unusable area prints its
// message and ends the run with 7 to 15.
Borders report_coverage_area(const RunRequest& request, World& world);

}  // namespace tilegrab
