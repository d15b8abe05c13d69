// The announced tile count must come back at once whatever the input: the
// worst cases are tiny scales over large areas, where counting tile by
// tile would take hours, and areas just below the point where the count
// stops stepping and works row by row.
#include <benchmark/benchmark.h>

#include "editions/edition.h"
#include "geo/tile_grid.h"

namespace {

using tilegrab::Edition;

void count(benchmark::State& state, const Edition& edition, int scale,
           double slat, double slon, double endlat, double endlon) {
  double multiplier = edition.start_resolution_multiplier;
  tilegrab::OverlapDividers dividers = tilegrab::overlap_dividers(multiplier);
  tilegrab::GridSteps steps = tilegrab::grid_steps(edition, scale, multiplier,
                                                   dividers.lat, dividers.lon);
  const tilegrab::Borders borders{slat, slon, endlat, endlon};
  for (auto _ : state)
    benchmark::DoNotOptimize(tilegrab::count_tiles(borders, steps));
}

void europe_at_300000(benchmark::State& state) {
  count(state, tilegrab::direct_edition(), 300000, 36.5, -9.5, 59.0, 19.0);
}
void whole_world_at_scale_1(benchmark::State& state) {
  count(state, tilegrab::scrape_edition(), 1, -90, -180, 90, 180);
}
void whole_world_at_1500(benchmark::State& state) {
  count(state, tilegrab::scrape_edition(), 1500, -90, -360, 90, 360);
}
void many_rows_of_one_tile(benchmark::State& state) {
  count(state, tilegrab::direct_edition(), 1000, -80, 0, 80, 0.001);
}
void zero_scale(benchmark::State& state) {
  count(state, tilegrab::direct_edition(), 0, 47, 8, 48, 9);
}

BENCHMARK(europe_at_300000);
BENCHMARK(whole_world_at_scale_1);
BENCHMARK(whole_world_at_1500);
BENCHMARK(many_rows_of_one_tile);
BENCHMARK(zero_scale);

}  // namespace

BENCHMARK_MAIN();
