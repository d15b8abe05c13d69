/*
 * Tells an outline file's format from its first character past a byte order mark and blanks, and
 * hands the bytes to the GeoJSON or the KML reader, after refusing empty and oversized input. A
 * file on disk comes in through read_outline_file, which gathers its pieces into one buffer and
 * then calls read_outline. The helpers at the top word the faults that both readers report.
 */
#include "outline/outline_reader.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/message_text.h"
#include "outline/outline_parts.h"

namespace tilegrab {

namespace outline_parts {

std::string position_fault(double lon, double lat, std::string_view lon_text,
                           std::string_view lat_text) {
  // Written as a negation so that a NaN, for which both comparisons are false, is refused as well.
  if (!(lon >= -180 && lon <= 180))
    return "longitude " + message_excerpt(lon_text) +
           " lies outside -180 to 180";
  if (!(lat >= -90 && lat <= 90))
    return "latitude " + message_excerpt(lat_text) + " lies outside -90 to 90";
  return {};
}

std::string close_ring(OutlineRing& ring) {
  // Counted before the repeat goes: a closed triangle passes with 4 positions and keeps 3 corners,
  // while one left open has only 3 and is refused.
  if (ring.size() < 4)
    return "a ring needs 4 positions or more (the first again at the end), "
           "not " +
           std::to_string(ring.size());
  const GeoPoint& first = ring.front();
  const GeoPoint& last = ring.back();
  if (first.lat == last.lat && first.lon == last.lon) ring.pop_back();
  return {};
}

std::string too_many_points(const OutlineLimits& limits) {
  return "more than " + std::to_string(limits.max_points) + " points";
}

}  // namespace outline_parts

namespace {

// These four are the white space of both JSON and XML; std::isspace would take more, such as a
// form feed.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

OutlineReading read_outline(std::string_view bytes, const OutlineLimits& limits,
                            const std::function<void()>& between_pieces) {
  if (bytes.empty()) return {{}, {}, "the file is empty"};
  if (bytes.size() > limits.max_bytes)
    return {
        {}, {}, "the file is larger than " + byte_count_text(limits.max_bytes)};
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  // Both readers take the whole file, byte order mark and all, so that the
  // lines their messages name are the file's.
  if (text.starts_with('{'))
    return outline_parts::read_geojson(bytes, limits, between_pieces);
  if (text.starts_with('<')) return outline_parts::read_kml(bytes, limits);
  return {{},
          {},
          "neither GeoJSON (which begins with '{') nor KML (which begins "
          "with '<')"};
}

std::optional<OutlineReading> read_outline_file(
    const ReadPiece& read, const OutlineLimits& limits,
    const std::function<void()>& between_pieces) {
  // Read in pieces, so that a small file takes little room.
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  std::string bytes;
  std::size_t left = limits.max_bytes + 1;
  while (left > 0) {
    const std::size_t had = bytes.size();
    bytes.resize(had + std::min(kPiece, left));
    std::ptrdiff_t n = read(bytes.data() + had, bytes.size() - had);
    if (n < 0) return std::nullopt;
    // A read may give fewer bytes than it was asked for; cutting the buffer back puts the next
    // piece directly behind this one.
    bytes.resize(had + static_cast<std::size_t>(n));
    if (n == 0) break;
    left -= static_cast<std::size_t>(n);
  }
  return read_outline(bytes, limits, between_pieces);
}

const char* format_name(OutlineFormat format) {
  return format == OutlineFormat::kKml ? "KML" : "GeoJSON";
}

}  // namespace tilegrab
