#include "geo/scale.h"

#include <cstdint>

namespace tilegrab {

const int _scales[31] = {
    1000,     1500,     2000,    3000,     5000,     7500,     10000,
    15000,    20000,    30000,   50000,    75000,    100000,   150000,
    200000,   300000,   500000,  750000,   1000000,  1500000,  2000000,
    3000000,  5000000,  7500000, 10000000, 15000000, 20000000, 30000000,
    50000000, 75000000, 0};

const int _AGENTALTS[11] = {1, 3, 6, 12, 25, 50, 150, 800, 2000, 7000, 12000};

namespace {

// |a - b| for any two ints, exact: the difference of two ints always fits
// 64 bits.
std::int64_t distance(int a, int b) {
  std::int64_t d = static_cast<std::int64_t>(a) - b;
  return d < 0 ? -d : d;
}

}  // namespace

int get_scales(int requested) {
  // The start value competes like an entry; on equal distance the earlier,
  // smaller scale stays.
  int best = 2000000000;
  for (const int* s = _scales; *s != 0; ++s)
    if (distance(*s, requested) < distance(best, requested)) best = *s;
  return best;
}

int zoom_level(int snapped) {
  int q = snapped / _AGENTFACT;
  int best = 0;
  std::int64_t best_distance = 999999;
  for (int i = 0; i < 11; ++i) {
    if (distance(q, _AGENTALTS[i]) < best_distance) {
      best_distance = distance(q, _AGENTALTS[i]);
      best = i;
    }
  }
  return _AGENTALTS[best];
}

}  // namespace tilegrab
