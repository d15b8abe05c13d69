#include "outline/outline_reader.h"

#include <algorithm>
#include <cmath>

#include "outline/outline_parts.h"

namespace tilegrab {

namespace outline_parts {

namespace {

// At most this much of a value or a name goes into a message.
constexpr std::size_t kQuotedLength = 40;

}  // namespace

std::string shown(std::string_view text) {
  std::size_t length = std::min(text.size(), kQuotedLength);
  while (length > 0 && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    --length;
  std::string out(text.substr(0, length));
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  if (text.size() > kQuotedLength) out += "...";
  return out;
}

std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (bytes >= kMiB && bytes % kMiB == 0)
    return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

std::string position_fault(double lon, double lat, std::string_view lon_text,
                           std::string_view lat_text) {
  if (!(lon >= -180 && lon <= 180))
    return "longitude " + shown(lon_text) + " lies outside -180 to 180";
  if (!(lat >= -90 && lat <= 90))
    return "latitude " + shown(lat_text) + " lies outside -90 to 90";
  return {};
}

std::string close_ring(OutlineRing& ring) {
  if (ring.size() < 4)
    return "a ring needs 4 positions or more (the first again at the end), "
           "not " +
           std::to_string(ring.size());
  const OutlinePoint& first = ring.front();
  const OutlinePoint& last = ring.back();
  if (first.lat == last.lat && first.lon == last.lon) ring.pop_back();
  return {};
}

std::string too_many_points(const OutlineLimits& limits) {
  return "more than " + std::to_string(limits.max_points) + " points";
}

}  // namespace outline_parts

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

OutlineReading read_outline(std::string_view bytes,
                            const OutlineLimits& limits) {
  using outline_parts::size_text;
  if (bytes.empty()) return {{}, {}, "the file is empty"};
  if (bytes.size() > limits.max_bytes)
    return {{}, {}, "the file is larger than " + size_text(limits.max_bytes)};
  std::string_view text = bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  // Both readers take the whole file, byte order mark and all, so that the
  // lines their messages name are the file's.
  if (text.starts_with('{')) return outline_parts::read_geojson(bytes, limits);
  if (text.starts_with('<')) return outline_parts::read_kml(bytes, limits);
  return {{},
          {},
          "neither GeoJSON (which begins with '{') nor KML (which begins "
          "with '<')"};
}

const char* format_name(OutlineFormat format) {
  return format == OutlineFormat::kKml ? "KML" : "GeoJSON";
}

}  // namespace tilegrab
