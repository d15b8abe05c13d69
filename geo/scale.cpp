#include "geo/scale.h"

#include <cstdint>

namespace tilegrab {

const int kMapScales[30] = {
    1000,     1500,     2000,     3000,     5000,     7500,    10000,   15000,
    20000,    30000,    50000,    75000,    100000,   150000,  200000,  300000,
    500000,   750000,   1000000,  1500000,  2000000,  3000000, 5000000, 7500000,
    10000000, 15000000, 20000000, 30000000, 50000000, 75000000};

namespace {

// |a - b| for any two ints, exact: the difference of two ints always fits
// 64 bits.
std::int64_t distance(int a, int b) {
  std::int64_t d = static_cast<std::int64_t>(a) - b;
  return d < 0 ? -d : d;
}

}  // namespace

int snap_scale(int requested) {
  // The start value competes like an entry; on equal distance the earlier,
  // smaller scale stays.
  int best = 2000000000;
  for (int scale : kMapScales)
    if (distance(scale, requested) < distance(best, requested)) best = scale;
  return best;
}

int nearest_zoom_level(int snapped, std::span<const int> levels,
                       int scale_per_level) {
  int q = snapped / scale_per_level;
  std::size_t best = 0;
  std::int64_t best_distance = 999999;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (distance(q, levels[i]) < best_distance) {
      best_distance = distance(q, levels[i]);
      best = i;
    }
  }
  return levels[best];
}

}  // namespace tilegrab
