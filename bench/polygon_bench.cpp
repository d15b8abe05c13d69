// Choosing the tiles of an area must stay quick for a country's detailed
// outline: every tile of the grid over the outline's box asks whether its
// ground meets the area.  The area's edge index is measured side by side
// with asking every edge of the outline, the way one would do it without
// an index.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "editions/edition.h"
#include "geo/footprint.h"
#include "geo/polygon_area.h"
#include "geo/tile_grid.h"

namespace {

using tilegrab::AreaPolygon;
using tilegrab::GeoPoint;
using tilegrab::GeoRect;

constexpr double kPi = 3.141592653589793;

// A country of about 300 by 200 km with a coastline ragged at every scale,
// of `points` corners.
std::vector<AreaPolygon> country(int points) {
  std::vector<GeoPoint> coast;
  for (int i = 0; i < points; ++i) {
    double a = 2 * kPi * i / points;
    double r = 1 + 0.3 * std::sin(7 * a) + 0.1 * std::sin(53 * a) +
               0.03 * std::sin(401 * a) + 0.01 * std::sin(3001 * a);
    coast.push_back(
        {46.8 + 0.9 * r * std::sin(a), 8.2 + 1.9 * r * std::cos(a)});
  }
  return {AreaPolygon{{coast}}};
}

// The footprints of the grid over the area's box at `scale` in the scrape
// edition.
std::vector<GeoRect> footprints(const std::vector<AreaPolygon>& area,
                                int scale) {
  const double d = scale * 1e-06 * 1.5;
  GeoRect box = tilegrab::area_box(area, 0);
  std::vector<GeoRect> tiles;
  for (double lat = box.south; lat < box.north;
       lat += tilegrab::scrape_edition().latitude_step(d, 10)) {
    double step = tilegrab::longitude_step(d, 10, lat);
    for (double lon = box.west;; lon += step) {
      tiles.push_back(
          tilegrab::tile_footprint(d, tilegrab::kScrapeHeightFactor, lat, lon));
      if (!(lon < box.east)) break;
    }
  }
  return tiles;
}

// Arguments: corners of the outline, scale.
void with_the_edge_index(benchmark::State& state) {
  std::vector<AreaPolygon> area = country(static_cast<int>(state.range(0)));
  std::vector<GeoRect> tiles =
      footprints(area, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    tilegrab::AreaIndex index(area, 0);
    int chosen = 0;
    for (const GeoRect& r : tiles) chosen += index.meets(r);
    benchmark::DoNotOptimize(chosen);
  }
  state.counters["tiles"] = static_cast<double>(tiles.size());
}

void asking_every_edge(benchmark::State& state) {
  std::vector<AreaPolygon> area = country(static_cast<int>(state.range(0)));
  std::vector<GeoRect> tiles =
      footprints(area, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    int chosen = 0;
    for (const GeoRect& r : tiles)
      chosen += tilegrab::footprint_meets_area(r, area, 0);
    benchmark::DoNotOptimize(chosen);
  }
  state.counters["tiles"] = static_cast<double>(tiles.size());
}

BENCHMARK(with_the_edge_index)
    ->Args({1000, 100000})
    ->Args({100000, 100000})
    ->Args({100000, 25000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(asking_every_edge)
    ->Args({1000, 100000})
    ->Args({100000, 100000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
