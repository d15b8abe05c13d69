#include "tools/mappage/asked_area.h"

#include <cstdio>

#include "outline/outline_reader.h"
#include "tools/companion/files.h"
#include "tools/overview/outline.h"

namespace mappage {

bool read_borders(const std::string& value, GeoRect& borders,
                  std::string& error) {
  return overview::parse_borders(value, &borders, &error);
}

bool read_track(const std::string& path, AskedArea& asked, std::string& error) {
  overview::Outline track;
  if (!overview::read_track_outline(path, &track, &error)) return false;
  for (const overview::GeoPoint& p : track.points)
    asked.track.push_back({p.lat, p.lon});
  return true;
}

bool read_polygons(const std::string& path, AskedArea& asked,
                   std::string& error) {
  const tilegrab::OutlineLimits limits;
  companion::File file;
  if (companion::open_regular(path, &file, &error) != companion::Opened::kOk) {
    error = "cannot read the polygon file " + path + ": " + error;
    return false;
  }
  // One byte beyond the limit tells a file that is too large.
  std::string bytes(limits.max_bytes + 1, '\0');
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  if (std::ferror(file.get())) {
    error = "cannot read the polygon file " + path;
    return false;
  }
  tilegrab::OutlineReading reading = tilegrab::read_outline(bytes, limits);
  if (!reading.error.empty()) {
    error = "cannot use " + path + " as a polygon: " + reading.error;
    return false;
  }
  for (const tilegrab::OutlinePolygon& polygon : reading.polygons) {
    for (const tilegrab::OutlineRing& ring : polygon.rings) {
      std::vector<PagePoint> points;
      for (const tilegrab::OutlinePoint& p : ring)
        points.push_back({p.lat, p.lon});
      asked.polygons.push_back(std::move(points));
    }
  }
  return true;
}

}  // namespace mappage
