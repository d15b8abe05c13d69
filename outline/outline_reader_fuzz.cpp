// Fuzz target for the outline reader: whatever the bytes, reading them
// ends, and what comes back holds together: polygons of closed rings of
// three corners or more within range and no error, or an error of one
// line and no polygon.  Tighter limits may refuse a file but never change
// the polygons of one they accept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "outline/outline_reader.h"

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "outline_reader_fuzz: %s\n", what);
  std::abort();
}

std::size_t check_reading(const tilegrab::OutlineReading& r) {
  check(r.polygons.empty() != r.error.empty(),
        "not either polygons or an error");
  for (char c : r.error) {
    check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
          "a control character in the error");
  }
  std::size_t points = 0;
  for (const tilegrab::OutlinePolygon& p : r.polygons) {
    check(!p.rings.empty(), "a polygon without a ring");
    for (const tilegrab::OutlineRing& ring : p.rings) {
      check(ring.size() >= 3, "a ring of fewer than three corners");
      points += ring.size();
      for (const tilegrab::GeoPoint& q : ring) {
        check(q.lat >= -90 && q.lat <= 90, "a latitude out of range");
        check(q.lon >= -180 && q.lon <= 180, "a longitude out of range");
      }
    }
  }
  return points;
}

bool same(const tilegrab::OutlineReading& a,
          const tilegrab::OutlineReading& b) {
  if (a.polygons.size() != b.polygons.size()) return false;
  for (std::size_t i = 0; i < a.polygons.size(); ++i) {
    const auto& ra = a.polygons[i].rings;
    const auto& rb = b.polygons[i].rings;
    if (ra.size() != rb.size()) return false;
    for (std::size_t k = 0; k < ra.size(); ++k) {
      if (ra[k].size() != rb[k].size()) return false;
      for (std::size_t n = 0; n < ra[k].size(); ++n) {
        if (ra[k][n].lat != rb[k][n].lat || ra[k][n].lon != rb[k][n].lon)
          return false;
      }
    }
  }
  return true;
}

}  // namespace

// The name libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tilegrab::OutlineReading r = tilegrab::read_outline(bytes);
  check_reading(r);

  tilegrab::OutlineLimits tight;
  tight.max_points = 12;
  tight.max_depth = 8;
  tilegrab::OutlineReading t = tilegrab::read_outline(bytes, tight);
  check(check_reading(t) <= tight.max_points, "more points than the limit");
  if (t.error.empty()) check(same(r, t), "the limits changed the polygons");
  return 0;
}
