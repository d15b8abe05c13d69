// Reading a GeoJSON outline must take time and memory in proportion to
// the file, and look for a stop often, whatever the file holds.  Each kind
// of file is read at three sizes, each twice the one before: the time per
// byte ("bytes_per_second"), the peak of the memory taken while reading
// per byte of the file ("peak_per_byte", the file's own bytes not
// counted) and the longest time between two looks for a stop
// ("longest_gap_ms") stay the same from size to size when the reader is
// linear.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "outline/outline_reader.h"

namespace {

// The heap in use and its peak, counted by the operators below.
std::atomic<std::size_t> heap_now{0};
std::atomic<std::size_t> heap_peak{0};

void note_taken(void* p) {
  std::size_t now = heap_now += malloc_usable_size(p);
  std::size_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A FeatureCollection of `bytes` of features without anything in them.
std::string empty_features(std::size_t bytes) {
  std::string text = "{\"type\":\"FeatureCollection\",\"features\":[{}";
  while (text.size() < bytes) text += ",{}";
  return text + "]}";
}

// A Polygon whose coordinates are `bytes` of empty arrays.
std::string empty_arrays(std::size_t bytes) {
  std::string text = "{\"type\":\"Polygon\",\"coordinates\":[[]";
  while (text.size() < bytes) text += ",[]";
  return text + "]}";
}

// `count` features as a map's export writes them: a property and a
// Polygon of six corners, to six decimals, about 240 bytes each.
std::string plausible_polygons(int count) {
  std::string text = "{\"type\":\"FeatureCollection\",\"features\":[\n";
  char corner[64];
  for (int i = 0; i < count; ++i) {
    double lon = -170 + (i % 3400) * 0.1;
    int row = i / 3400;
    double lat = -80 + row * 0.1;
    text += i == 0 ? "" : ",\n";
    text +=
        "{\"type\":\"Feature\",\"properties\":{\"id\":" + std::to_string(i) +
        "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
    const double ring[][2] = {{0, 0},       {0.05, 0}, {0.08, 0.04},
                              {0.05, 0.08}, {0, 0.08}, {0, 0}};
    for (const auto& c : ring) {
      std::snprintf(corner, sizeof corner, "%s[%.6f,%.6f]",
                    &c == &ring[0] ? "" : ",", lon + c[0], lat + c[1]);
      text += corner;
    }
    text += "]]}}";
  }
  return text + "\n]}\n";
}

void read(benchmark::State& state, const std::string& file) {
  double longest_gap = 0;
  std::size_t peak = 0;
  for (auto _ : state) {
    auto last = std::chrono::steady_clock::now();
    auto look = [&] {
      auto now = std::chrono::steady_clock::now();
      longest_gap = std::max(
          longest_gap,
          std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    };
    std::size_t before = heap_now.load();
    heap_peak = before;
    tilegrab::OutlineReading r = tilegrab::read_outline(file, {}, look);
    look();
    peak = std::max(peak, heap_peak.load() - before);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * file.size()));
  state.counters["file_MiB"] = static_cast<double>(file.size()) / kMiB;
  state.counters["peak_per_byte"] =
      static_cast<double>(peak) / static_cast<double>(file.size());
  state.counters["longest_gap_ms"] = longest_gap;
}

// Argument: MiB of the file.
void of_empty_features(benchmark::State& state) {
  read(state, empty_features(static_cast<std::size_t>(state.range(0)) * kMiB));
}

void of_empty_arrays_in_coordinates(benchmark::State& state) {
  read(state, empty_arrays(static_cast<std::size_t>(state.range(0)) * kMiB));
}

// Argument: features.
void of_plausible_polygons(benchmark::State& state) {
  read(state, plausible_polygons(static_cast<int>(state.range(0))));
}

BENCHMARK(of_empty_features)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(of_empty_arrays_in_coordinates)
    ->Arg(15)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(of_plausible_polygons)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Every allocation of the program is counted, the reader's among them.
void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  note_taken(p);
  return p;
}

// free through a pointer the compiler does not follow: it would take the
// pair of the operators for a mismatch.
void (*volatile release)(void*) = std::free;

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  heap_now -= malloc_usable_size(p);
  release(p);
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

BENCHMARK_MAIN();
