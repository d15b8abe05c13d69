#include "app/polygon_file.h"

#include <optional>
#include <utility>

#include "base/exit_status.h"
#include "base/run_end.h"
#include "outline/outline_reader.h"

namespace tilegrab {

PolygonFile read_polygon(const std::string& path, Files& files,
                         Console& console, StopSignal& stop) {
  const OutlineLimits limits;
  // One byte beyond the limit tells a file that is too large from one
  // that just fits, without reading more of it.
  std::optional<std::string> bytes =
      files.read_prefix(path, limits.max_bytes + 1);
  if (!bytes)
    refuse(console,
           "\n*** Can't read the polygon file " + path +
               "; check the path given to --polygon.\n",
           ExitStatus::kPolygonUnreadable);
  // A large file is read for some time: a stop ends the read.
  OutlineReading reading = read_outline(
      *bytes, limits, [&console, &stop] { end_if_stopped(console, stop); });
  if (!reading.error.empty())
    refuse(console,
           "\n*** Can't use " + path + " as a polygon: " + reading.error +
               ". --polygon needs a GeoJSON or KML file with a polygon.\n",
           ExitStatus::kPolygonUnusable);
  PolygonFile file;
  file.format = format_name(reading.format);
  for (OutlinePolygon& p : reading.polygons) {
    for (const OutlineRing& ring : p.rings) file.corners += ring.size();
    file.polygons.push_back({std::move(p.rings)});
  }
  return file;
}

}  // namespace tilegrab
