/*
 * Turns a GPX file into its points or ends the run with a message. Bytes pass from the opened file
 * through a callback into the GPX reader. A failed open or read is refused first, then a reading
 * that carries an error, so points are returned only when neither happened.
 */
#include "app/track_file.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/run_end.h"
#include "gpx/gpx_reader.h"

namespace tilegrab {

namespace {

[[noreturn]] void refuse_unreadable(const std::string& path, Console& console) {
  refuse(console,
         "\n*** Can't read the track file " + path +
             "; check the path given to --track.\n",
         ExitStatus::kTrackUnreadable);
}

// The reading of the file at `path`; a stop asked for ends the run
// between two pieces.
GpxReading read_track_file(const std::string& path, Files& files,
                           Console& console, StopSignal& stop) {
  std::unique_ptr<ReadFile> file = files.open_read(path);
  if (!file) refuse_unreadable(path, console);
  std::optional<GpxReading> reading =
      read_gpx_file([&](char* buffer, std::size_t size) {
        // Checked before the read, so a stop already pending ends the run with no byte taken.
        end_if_stopped(console, stop);
        return file->read(buffer, size);
      });
  // No reading at all means the bytes failed to arrive; bad contents come back as a reading with
  // `error` set.
  if (!reading) refuse_unreadable(path, console);
  return std::move(*reading);
}

}  // namespace

std::vector<GeoPoint> read_track(const std::string& path, Files& files,
                                 Console& console, StopSignal& stop) {
  GpxReading reading = read_track_file(path, files, console, stop);
  if (!reading.error.empty())
    refuse(console,
           "\n*** Can't use " + path + " as a track: " + reading.error +
               ". --track needs a GPX file with track, route or way "
               "points.\n",
           ExitStatus::kTrackUnusable);
  return std::move(reading.points);
}

}  // namespace tilegrab
