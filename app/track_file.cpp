#include "app/track_file.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "base/run_end.h"
#include "gpx/gpx_reader.h"

namespace tilegrab {

namespace {

// The file is read in pieces of this size, each handed to the GPX reader
// and let go: memory holds the points, not the file.
constexpr std::size_t kTrackPiece = std::size_t{64} << 10;

[[noreturn]] void refuse_unreadable(const std::string& path, Console& console) {
  refuse(console,
         "\n*** Can't read the track file " + path +
             "; check the path given to --track.\n",
         ExitStatus::kTrackUnreadable);
}

// The reading of the file at `path`, read to its end or one byte past the
// limit, which tells a file that is too large from one that just fits.
// A stop asked for ends the run between two pieces.
GpxReading read_gpx_file(const std::string& path, const GpxLimits& limits,
                         Files& files, Console& console, StopSignal& stop) {
  std::unique_ptr<ReadFile> file = files.open_read(path);
  if (!file) refuse_unreadable(path, console);
  GpxStream gpx(limits);
  std::vector<char> piece(kTrackPiece);
  std::size_t left = limits.max_bytes + 1;
  while (left > 0) {
    end_if_stopped(console, stop);
    std::ptrdiff_t n = file->read(piece.data(), std::min(piece.size(), left));
    if (n < 0) refuse_unreadable(path, console);
    if (n == 0) break;
    gpx.feed({piece.data(), static_cast<std::size_t>(n)});
    left -= static_cast<std::size_t>(n);
  }
  return gpx.finish();
}

}  // namespace

std::vector<TrackPoint> read_track(const std::string& path, Files& files,
                                   Console& console, StopSignal& stop) {
  GpxReading reading = read_gpx_file(path, GpxLimits{}, files, console, stop);
  if (!reading.error.empty())
    refuse(console,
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
