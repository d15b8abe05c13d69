#include "app/track_file.h"

#include <optional>

#include "base/run_end.h"
#include "gpx/gpx_reader.h"

namespace tilegrab {

std::vector<TrackPoint> read_track(const std::string& path, World& world) {
  const GpxLimits limits;
  // One byte beyond the limit tells a file that is too large from one
  // that just fits, without reading more of it.
  std::optional<std::string> bytes =
      world.read_prefix(path, limits.max_bytes + 1);
  if (!bytes)
    refuse(world,
           "\n*** Can't read the track file " + path +
               "; check the path given to --track.\n",
           ExitStatus::kTrackUnreadable);
  GpxReading reading = read_gpx(*bytes, limits);
  if (!reading.error.empty())
    refuse(world,
           "\n*** Can't use " + path + " as a track: " + reading.error +
               ". --track needs a GPX file with track, route or way "
               "points.\n",
           ExitStatus::kTrackUnusable);
  std::vector<TrackPoint> track;
  track.reserve(reading.points.size());
  for (const GpxPoint& p : reading.points) track.push_back({p.lat, p.lon});
  return track;
}

}  // namespace tilegrab
