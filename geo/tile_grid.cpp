#include "geo/tile_grid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace tilegrab {

namespace {

constexpr double kEndless = std::numeric_limits<double>::infinity();

// Steps of the count that are taken one by one, which gives the exact
// count; past this many the rest is worked out in closed form, so that a
// tiny scale over the whole world is counted in milliseconds.
constexpr std::int64_t kStepBudget = std::int64_t{1} << 21;
// A row costs about as much as this many steps (its cosine).
constexpr std::int64_t kRowCost = 4;
// Rows looked at to judge a count of many rows.
constexpr int kSampleRows = 4096;

// (end - start) / step without the difference overflowing.
double span_in_steps(double start, double end, double step) {
  double difference = end - start;
  if (std::isinf(difference)) return end / step - start / step;
  return difference / step;
}

// Positions as far out as the farther of the two borders no longer move by
// `step`: the loop would stand still there.
bool stalls(double start, double end, double step) {
  double far = std::max(std::fabs(start), std::fabs(end));
  return far + step == far;
}

// How many of start, start + step, start + 2 step, ... (added up one step
// at a time) lie strictly below `end`, for start < end.  The positions are
// stepped one by one while `budget` allows, which gives the exact number;
// otherwise the number is worked out.  kEndless when they never reach end.
double positions_below(double start, double end, double step,
                       std::int64_t& budget) {
  // A nan or infinite step carries the second position out of the range.
  if (std::isnan(step) || step == kEndless) return 1;
  if (!(step > 0)) return kEndless;
  double span = span_in_steps(start, end, step);
  if (span <= static_cast<double>(budget)) {
    // Each addition that moves the position moves it at least half a
    // step, so this ends within about twice `span` additions.
    std::int64_t n = 0;
    double x = start;
    do {
      ++n;
      double next = x + step;
      if (next == x) return kEndless;
      x = next;
    } while (x < end);
    budget -= n;
    return static_cast<double>(n);
  }
  if (stalls(start, end, step)) return kEndless;
  return std::max(1.0, std::ceil(span));
}

int saturated(double n) {
  if (!(n < static_cast<double>(INT_MAX))) return INT_MAX;
  return static_cast<int>(n);
}

struct CountGrid {
  double slat, slon, endlat, endlon;
  double step_base;
  double lon_divider;
  double lat_step;
};

double row_tiles(const CountGrid& g, double lat, std::int64_t& budget) {
  return positions_below(g.slon, g.endlon,
                         longitude_step(g.step_base, g.lon_divider, lat),
                         budget);
}

// Rows laid one by one from the start latitude, exactly as the walk lays
// them.
int count_row_by_row(const CountGrid& g) {
  std::int64_t budget = kStepBudget;
  double n = 0;
  double lat = g.slat;
  while (lat < g.endlat) {
    budget -= kRowCost;
    n += row_tiles(g, lat, budget);
    if (!(n < static_cast<double>(INT_MAX))) return INT_MAX;
    double next = lat + g.lat_step;
    if (next == lat) return INT_MAX;  // the same row again, without end
    lat = next;
  }
  return saturated(n);
}

// The count worked out from evenly spread rows: every row holds at least
// one tile, so the number is the rows times the mean row.
double sampled_count(const CountGrid& g, double rows) {
  if (!(rows < static_cast<double>(INT_MAX))) return INT_MAX;
  std::int64_t no_budget = 0;
  double sum = 0;
  for (int i = 0; i < kSampleRows; ++i) {
    double row = std::floor(i * rows / kSampleRows);
    sum += row_tiles(g, g.slat + row * g.lat_step, no_budget);
  }
  return sum / kSampleRows * rows;
}

}  // namespace

double longitude_step(double step_base, double lon_divider, double lat) {
  return (step_base - step_base / lon_divider) *
         (1.25 / std::fabs(std::cos(lat * std::numbers::pi / 180)));
}

OverlapDividers overlap_dividers(double resolution_multiplier) {
  // Wider images overlap less in longitude.
  return {10.0, 10.0 * resolution_multiplier / 1.5};
}

double step_base(int scale, double degrees_per_scale_unit,
                 double resolution_multiplier) {
  return scale * degrees_per_scale_unit * resolution_multiplier;
}

int count_tiles(const Borders& b, const GridSteps& steps) {
  // Rows without a tile add nothing, however many of them there are.
  if (!(b.start_lat < b.end_lat) || !(b.start_lon < b.end_lon)) return 0;
  CountGrid g{b.start_lat,     b.start_lon,       b.end_lat,     b.end_lon,
              steps.step_base, steps.lon_divider, steps.lat_step};
  // A scale of zero or below gives a step that never reaches the end
  // latitude: rows without end, each with a tile, and so the largest count.
  if (!(g.lat_step > 0) && !std::isnan(g.lat_step)) return INT_MAX;
  double rows = span_in_steps(b.start_lat, b.end_lat, g.lat_step);
  if (std::isnan(g.lat_step) || rows <= kSampleRows) return count_row_by_row(g);
  // Many rows: laid one by one only when the whole count is short.
  double estimate = sampled_count(g, std::ceil(rows));
  if (estimate + kRowCost * rows <= static_cast<double>(kStepBudget))
    return count_row_by_row(g);
  if (stalls(b.start_lat, b.end_lat, g.lat_step)) return INT_MAX;
  return saturated(estimate);
}

void walk_grid(const Borders& b, const GridSteps& steps,
               const std::function<void(double lat, double lon)>& per_tile) {
  double d = steps.step_base;
  // Snapped and actual scales are at least 1000, so the steps are
  // positive; any other step would lay the same rows forever.  How long
  // a walk may go on is for its caller to bound (the tile plan does).
  if (!(steps.lat_step > 0)) return;
  // Every row starts on the start longitude, so either every row holds a
  // tile or none does.  Rows without one would be laid for nothing, for
  // hours over a wide span of latitudes; so each turn of the loops below
  // hands a tile on, and the per-tile steps are where a walk can stop.
  if (!(b.start_lon < b.end_lon)) return;
  double lat = b.start_lat;
  while (lat < b.end_lat) {
    double lon_step = longitude_step(d, steps.lon_divider, lat);
    double lon = b.start_lon;
    per_tile(lat, lon);
    // A step that does not move east, or no longer moves a longitude this
    // large, would hand the same tile on forever: the row ends.
    while (lon_step > 0 && lon < b.end_lon) {
      double next = lon + lon_step;
      if (next == lon) break;
      lon = next;
      per_tile(lat, lon);
    }
    double next = lat + steps.lat_step;
    if (next == lat) return;  // borders this far out: the same row forever
    lat = next;
  }
}

void walk_plan(const ScalePlan& plan,
               const std::function<void(double lat, double lon)>& per_tile) {
  walk_grid(plan.borders, plan.walk_steps, [&](double lat, double lon) {
    if (!plan.keep_tile || plan.keep_tile(lat, lon)) per_tile(lat, lon);
  });
}

}  // namespace tilegrab
