// Choosing the tiles along a track must stay quick for a long journey
// recorded densely: every tile of the grid over the track's box asks
// whether it lies within the width.  The corridor's segment index is
// measured side by side with asking every segment of the track, the way
// one would do it without an index.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "editions/edition.h"
#include "geo/corridor.h"
#include "geo/tile_grid.h"

namespace {

using tilegrab::GeoPoint;
using tilegrab::GeoRect;

constexpr double kPi = 3.141592653589793;
constexpr double kWidthKm = 5;

// A wavering journey of 300 km with a point every `step_km`.
std::vector<GeoPoint> journey(double step_km) {
  std::vector<GeoPoint> track;
  GeoPoint p{46.6, 6.4};
  for (double km = 0; km < 300; km += step_km) {
    track.push_back(p);
    double heading = (35 + 40 * std::sin(km / 15)) * kPi / 180;
    p.lat += step_km * std::sin(heading) / tilegrab::kKmPerDegree;
    p.lon += step_km * std::cos(heading) /
             (tilegrab::kKmPerDegree * std::cos(p.lat * kPi / 180));
  }
  return track;
}

// The footprints of the grid over the track's box at the scale 25000 of
// the scrape edition.
std::vector<GeoRect> footprints(const std::vector<GeoPoint>& track) {
  const double d = 25000 * 1e-06 * 1.5;
  GeoRect box = tilegrab::track_box(track, kWidthKm);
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

void with_the_segment_index(benchmark::State& state) {
  std::vector<GeoPoint> track =
      journey(300.0 / static_cast<double>(state.range(0)));
  std::vector<GeoRect> tiles = footprints(track);
  for (auto _ : state) {
    tilegrab::Corridor corridor(track, kWidthKm);
    int chosen = 0;
    for (const GeoRect& r : tiles) chosen += corridor.near(r);
    benchmark::DoNotOptimize(chosen);
  }
  state.counters["tiles"] = static_cast<double>(tiles.size());
}

void asking_every_segment(benchmark::State& state) {
  std::vector<GeoPoint> track =
      journey(300.0 / static_cast<double>(state.range(0)));
  std::vector<GeoRect> tiles = footprints(track);
  for (auto _ : state) {
    int chosen = 0;
    for (const GeoRect& r : tiles) {
      for (std::size_t i = 0; i + 1 < track.size(); ++i) {
        if (tilegrab::footprint_segment_km(r, track[i], track[i + 1]) <=
            kWidthKm) {
          ++chosen;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(chosen);
  }
  state.counters["tiles"] = static_cast<double>(tiles.size());
}

// Points along the 300 km.
BENCHMARK(with_the_segment_index)
    ->Arg(3000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(asking_every_segment)
    ->Arg(3000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
