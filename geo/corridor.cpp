/*
 * Answers whether a tile's ground comes within a given distance of a track, by way of an index
 * over the track's segments. Two helpers prepare a walk: one unrolls longitudes, the other raises
 * a north border.
 */
#include "geo/corridor.h"

#include <algorithm>
#include <cmath>

namespace tilegrab {

namespace {

std::vector<GeoSegment> track_segments(std::span<const GeoPoint> track) {
  // A single point becomes a segment of no length, so it still has surroundings; an empty track
  // gives no segments.
  if (track.size() == 1) return {{track[0], track[0]}};
  std::vector<GeoSegment> segments;
  for (std::size_t i = 1; i < track.size(); ++i)
    segments.push_back({track[i - 1], track[i]});
  return segments;
}

}  // namespace

std::vector<GeoPoint> continuous_longitudes(std::span<const GeoPoint> track) {
  std::vector<GeoPoint> points(track.begin(), track.end());
  for (std::size_t i = 1; i < points.size(); ++i) {
    // The previous point is already shifted, so shifts carry along the track: 179 then -179 is a
    // step of -358, which rounds to -1 turn and gives 181.
    double step = points[i].lon - points[i - 1].lon;
    points[i].lon -= 360.0 * std::round(step / 360.0);
  }
  return points;
}

double covering_north(double north, double lat_step, double footprint_height) {
  // A last row may lie almost a full step below the border but reaches only half a height north.
  // For a step of 0.108 and a height of 0.12 this adds 0.048.
  return north + std::max(lat_step - footprint_height / 2, 0.0);
}

Corridor::Corridor(std::span<const GeoPoint> track, double width_km)
    : width_km_(width_km), index_(track_segments(track)) {}

bool Corridor::near(const GeoRect& footprint) const {
  const std::vector<GeoSegment>& segments = index_.segments();
  return index_.any_near(footprint, width_km_, [&](std::size_t i) {
    return footprint_segment_km(footprint, segments[i].a, segments[i].b) <=
           width_km_;
  });
}

}  // namespace tilegrab
