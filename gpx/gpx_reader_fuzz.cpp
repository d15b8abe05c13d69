// Fuzz target for the GPX reader: whatever the bytes, reading them ends,
// and what comes back holds together: points within range and no error,
// or an error of one line and no point.  Tighter limits may refuse a file
// but never change the points of one they accept, and the file fed in
// pieces reads exactly as it does whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "gpx/gpx_reader.h"

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "gpx_reader_fuzz: %s\n", what);
  std::abort();
}

void check_reading(const tilegrab::GpxReading& r) {
  check(r.points.empty() != r.error.empty(), "not either points or an error");
  for (char c : r.error) {
    check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
          "a control character in the error");
  }
  for (const tilegrab::GeoPoint& p : r.points) {
    check(p.lat >= -90 && p.lat <= 90, "a latitude out of range");
    check(p.lon >= -180 && p.lon <= 180, "a longitude out of range");
  }
}

bool same(const tilegrab::GpxReading& a, const tilegrab::GpxReading& b) {
  if (a.error != b.error || a.points.size() != b.points.size()) return false;
  for (std::size_t i = 0; i < a.points.size(); ++i) {
    if (a.points[i].lat != b.points[i].lat ||
        a.points[i].lon != b.points[i].lon)
      return false;
  }
  return true;
}

// The bytes fed in pieces of 1 to 64 bytes, the first byte choosing.
tilegrab::GpxReading read_in_pieces(std::string_view bytes) {
  tilegrab::GpxStream stream;
  std::size_t piece =
      bytes.empty() ? 1 : static_cast<unsigned char>(bytes[0]) % 64 + 1;
  while (!bytes.empty()) {
    std::size_t n = std::min(piece, bytes.size());
    stream.feed(bytes.substr(0, n));
    bytes.remove_prefix(n);
  }
  return stream.finish();
}

}  // namespace

// The name libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  tilegrab::GpxReading r = tilegrab::read_gpx(bytes);
  check_reading(r);
  check(same(read_in_pieces(bytes), r), "pieces read otherwise than whole");

  tilegrab::GpxLimits tight;
  tight.max_points = 4;
  tight.max_depth = 8;
  tilegrab::GpxReading t = tilegrab::read_gpx(bytes, tight);
  check_reading(t);
  check(t.points.size() <= tight.max_points, "more points than the limit");
  if (t.error.empty()) check(same(r, t), "the limits changed the points");
  return 0;
}
