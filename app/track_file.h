// The track of a "--track" run: the points of a GPX file, read through
// the world with a cap on the bytes.
#pragma once

#include <string>
#include <vector>

#include "base/world.h"
#include "geo/corridor.h"

namespace tilegrab {

// A file that cannot be read: status 19.  A file that holds no usable
// track (not XML, not GPX, no point, a coordinate out of range, too
// large, a DOCTYPE): status 20.  Each prints one line that says why.
inline constexpr int kTrackUnreadable = 19;
inline constexpr int kTrackUnusable = 20;

// The points of the GPX file at `path`, in file order; never empty.
// Refuses the file as above, before anything is downloaded.
std::vector<TrackPoint> read_track(const std::string& path, World& world);

}  // namespace tilegrab
