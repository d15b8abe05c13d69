/*
 * Moves the points read by the overview's outline readers into an AskedArea, which stays as it was
 * when a read fails.
 */
#include "tools/mappage/asked_area.h"

#include <utility>
#include <vector>

#include "tools/overview/outline.h"

namespace tilegrab {

bool read_asked_track(const std::string& path, AskedArea& asked,
                      std::string& error) {
  Outline track;
  if (!read_track_outline(path, track, error)) return false;
  asked.track = std::move(track.points);
  return true;
}

bool read_asked_polygons(const std::string& path, AskedArea& asked,
                         std::string& error) {
  std::vector<Outline> rings;
  if (!read_polygon_outlines(path, rings, error)) return false;
  // Rings are added to those already there, whereas read_asked_track replaces the track.
  for (Outline& ring : rings) asked.polygons.push_back(std::move(ring.points));
  return true;
}

}  // namespace tilegrab
