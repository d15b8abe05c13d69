/*
 * Turns borders, a track or a polygon file into outlines of geographic points, and draws outlines
 * over the map. The readers share one contract: on failure they return false with a message in
 * `error`, and they fill in the result only once the whole input has been accepted. `include`
 * widens an extent by an outline, which has to happen before a frame is made from that extent.
 * `draw_outline_path` then converts the points with the frame, clips each segment and paints what
 * falls on the map.
 */
#include "tools/overview/outline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

#include "geo/segment_clip.h"
#include "gpx/gpx_reader.h"
#include "outline/outline_reader.h"
#include "tools/companion/files.h"

namespace tilegrab {
namespace {

// A point of the picture, in pixels.
using PixelPoint = PlanePoint;

bool read_degrees(std::string_view text, double low, double high,
                  double* value) {
  const char* end = text.data() + text.size();
  auto [stop, code] = std::from_chars(text.data(), end, *value);
  // The whole text must be one number, so "46x" fails; NaN, which `from_chars` can read, fails the
  // range comparisons.
  return code == std::errc() && stop == end && *value >= low && *value <= high;
}

}  // namespace

// The corners run from south-west by north-west and north-east to south-east; `closed` adds the
// edge back to the start.
Outline borders_outline(const GeoRect& b) {
  return {{{b.south, b.west},
           {b.north, b.west},
           {b.north, b.east},
           {b.south, b.east}},
          true};
}

bool parse_borders(const std::string& value, GeoRect& borders,
                   std::string& error) {
  double numbers[4];
  std::string_view rest = value;
  bool read = true;
  for (int i = 0; i < 4 && read; ++i) {
    // The last field takes all that is left, so a fifth number stays in it and makes
    // `read_degrees` fail at the comma.
    size_t comma = i < 3 ? rest.find(',') : rest.size();
    if (comma == std::string_view::npos) {
      read = false;
      break;
    }
    bool lat = i % 2 == 0;
    read = read_degrees(rest.substr(0, comma), lat ? -90 : -180, lat ? 90 : 180,
                        &numbers[i]);
    // After the last field `comma + 1` is past the end, and removing more than is there would be
    // undefined.
    rest.remove_prefix(std::min(comma + 1, rest.size()));
  }
  // `read` is tested first, because after a failure some of `numbers` were never set.
  if (!read || !(numbers[0] < numbers[2]) || !(numbers[1] < numbers[3])) {
    error =
        "--borders takes SOUTH,WEST,NORTH,EAST in decimal degrees, south "
        "below north and west below east, not '" +
        value + "'";
    return false;
  }
  // Reordered from the option's order to that of GeoRect: "46,7,47,9" becomes {46, 47, 7, 9}.
  borders = {numbers[0], numbers[2], numbers[1], numbers[3]};
  return true;
}

bool read_track_outline(const std::string& path, Outline& outline,
                        std::string& error) {
  File file;
  std::string reason;
  if (open_regular(path, file, reason) != Opened::kOk) {
    error = "cannot read the track " + path + ": " + reason;
    return false;
  }
  std::optional<GpxReading> reading = read_gpx_file(read_pieces(file.get()));
  if (!reading) {
    error = "cannot read the track " + path;
    return false;
  }
  if (!reading->error.empty()) {
    error = "cannot use " + path + " as a track: " + reading->error;
    return false;
  }
  // A track stays open: no segment joins its end to its start.
  outline.closed = false;
  outline.points = std::move(reading->points);
  return true;
}

bool read_polygon_outlines(const std::string& path, std::vector<Outline>& rings,
                           std::string& error) {
  const OutlineLimits limits;
  File file;
  // `error` first receives the bare reason and is then wrapped into the full message.
  if (open_regular(path, file, error) != Opened::kOk) {
    error = "cannot read the polygon file " + path + ": " + error;
    return false;
  }
  std::optional<OutlineReading> reading =
      read_outline_file(read_pieces(file.get()), limits);
  if (!reading) {
    error = "cannot read the polygon file " + path;
    return false;
  }
  if (!reading->error.empty()) {
    error = "cannot use " + path + " as a polygon: " + reading->error;
    return false;
  }
  for (OutlinePolygon& polygon : reading->polygons) {
    // Rings of all polygons go into one list, after whatever `rings` already held.
    for (OutlineRing& ring : polygon.rings)
      rings.push_back({std::move(ring), true});
  }
  return true;
}

void include(GeoRect& extent, const Outline& outline) {
  // Each point counts as a box without size, so an outline without points leaves the extent alone.
  for (const GeoPoint& p : outline.points)
    include(extent, GeoRect{p.lat, p.lat, p.lon, p.lon});
}

void draw_outline_path(Canvas& canvas, const Frame& frame,
                       const Outline& outline, Rgb colour) {
  // Two pixels wide: the one a point falls on and those left of and
  // above it, so that a path along the map's east or south edge shows;
  // cut to the map, never into its margins.
  const PixelRect area = frame.area();
  auto plot = [&canvas, colour, area](int x, int y) {
    // A point on the east edge of a map ending at 1600 has x = 1600 and paints column 1599 alone.
    for (int py = std::max(y - 1, area.y0); py <= y && py < area.y1; ++py)
      for (int px = std::max(x - 1, area.x0); px <= x && px < area.x1; ++px)
        canvas.set(px, py, colour);
  };
  auto at = [&frame](const GeoPoint& p) {
    return PixelPoint{frame.x_of(p.lon), frame.y_of(p.lat)};
  };
  auto segment = [&](PixelPoint a, PixelPoint b) {
    // Infinite or NaN positions have no pixel to round to, so such a segment is skipped.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) ||
        !std::isfinite(b.y))
      return;
    SegmentStretch inside;
    // Clipped before rounding, so that far-off points fit an int and no line is walked far outside
    // the map. The extra pixel on each side keeps segments along the edges.
    if (!clip_segment(
            a, b, {area.x0 - 1.0, area.x1 + 1.0, area.y0 - 1.0, area.y1 + 1.0},
            inside))
      return;
    const PixelPoint from = point_along(a, b, inside.t0);
    const PixelPoint to = point_along(a, b, inside.t1);
    draw_line(static_cast<int>(std::lround(from.x)),
              static_cast<int>(std::lround(from.y)),
              static_cast<int>(std::lround(to.x)),
              static_cast<int>(std::lround(to.y)), plot);
  };
  const std::vector<GeoPoint>& points = outline.points;
  // A lone point is drawn as a segment from itself to itself.
  if (points.size() == 1) segment(at(points[0]), at(points[0]));
  if (points.size() < 2) return;
  // Four points make four segments when closed and three when open; the return above keeps the
  // subtraction from wrapping below zero.
  size_t segments = points.size() - (outline.closed ? 0 : 1);
  // The remainder takes the closing segment from the last point back to the first.
  for (size_t i = 0; i < segments; ++i)
    segment(at(points[i]), at(points[(i + 1) % points.size()]));
}

}  // namespace tilegrab
