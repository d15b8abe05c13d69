// What the GeoJSON and the KML readers share: the pieces of their
// messages, the checks of a position and of a ring, and the two readers
// themselves, which read_outline chooses between.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "outline/outline_reader.h"

namespace tilegrab::outline_parts {

// The fault of a position, such as "latitude -91 lies outside -90 to 90",
// or empty when both lie within range.  `lon_text` and `lat_text` are the
// numbers as the file writes them.
std::string position_fault(double lon, double lat, std::string_view lon_text,
                           std::string_view lat_text);

// Closes a ring as read: the repeat of the first position at the end is
// left out.  Returns the fault of a ring of fewer than four positions, or
// empty.
std::string close_ring(OutlineRing& ring);

// "more than N points".
std::string too_many_points(const OutlineLimits& limits);

OutlineReading read_geojson(std::string_view bytes, const OutlineLimits& limits,
                            const std::function<void()>& between_pieces);
OutlineReading read_kml(std::string_view bytes, const OutlineLimits& limits);

}  // namespace tilegrab::outline_parts
