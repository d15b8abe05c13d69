// The coverage area as the run reports it: the header line, the open
// coordinate line, and the message and status of an area that cannot be
// used.
#pragma once

#include <string>

#include "base/console.h"
#include "command/settings.h"
#include "geo/grid_values.h"

namespace tilegrab {

// The area a run covers, as reported.
struct ReportedArea {
  Borders borders;
  // Ends with four blanks and no line end: the scale report continues it.
  std::string coordinate_line;
};

// Prints the header, resolves the area of `request`, prints the
// coordinate line and returns it with the borders.  An unusable area
// prints its message and ends the run with the status of its fault.
ReportedArea report_coverage_area(const RunRequest& request, Console& console);

// Border mode's header, for a maps directory, and its coordinate line,
// for four borders.
std::string border_header(const std::string& maps_dir);
std::string border_line(const Borders& borders);

}  // namespace tilegrab
