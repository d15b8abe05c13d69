// The track of a "--track" run: the points of a GPX file, read through
// the world with a cap on the bytes.
#pragma once

#include <string>
#include <vector>

#include "base/console.h"
#include "base/files.h"
#include "base/stop_signal.h"
#include "geo/corridor.h"

namespace tilegrab {

// The points of the GPX file at `path`, in file order; never empty.
// Refuses, before anything is downloaded, a file that cannot be read
// (ExitStatus::kTrackUnreadable) and one that holds no usable track: not
// XML, not GPX, no point, a coordinate out of range, too large, a DOCTYPE
// (ExitStatus::kTrackUnusable).  Each prints one line that says why.
std::vector<GeoPoint> read_track(const std::string& path, Files& files,
                                 Console& console, StopSignal& stop);

}  // namespace tilegrab
