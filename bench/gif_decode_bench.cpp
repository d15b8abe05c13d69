// Decoding a tile's GIF is a fixed part of every conversion.  gif2png's
// decoder is measured side by side with giflib's, read row by row onto a
// screen as a converter built on giflib does, on the converter
// benchmark's map tiles.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "bench/map_tiles.h"
#include "tools/gif2png/gif_reader.h"
#include "tools/gif2png/gif_writer.h"

namespace {

// make_map_tiles holds the same two lists; change both together, or its files no longer match the
// tiles measured here.
const int kColours[] = {9, 32, 256};
const int kSizes[] = {900, 1332, 1998};

struct Input {
  std::span<const uint8_t> data;
  size_t position = 0;
};

// giflib's read callback. Near the end of the data it hands over only what is left, and giflib
// takes a short count as a failed read. A negative `wanted` becomes 0 before the cast, which would
// otherwise turn it into a huge size.
int read_input(GifFileType* gif, GifByteType* out, int wanted) {
  auto* input = static_cast<Input*>(gif->UserData);
  size_t count = std::min(input->data.size() - input->position,
                          static_cast<size_t>(std::max(wanted, 0)));
  std::memcpy(out, input->data.data() + input->position, count);
  input->position += count;
  return static_cast<int>(count);
}

// The first image of a plain (not interlaced) GIF onto its screen.
bool decode_with_giflib(std::span<const uint8_t> data,
                        std::vector<uint8_t>* screen) {
  Input input{data};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, read_input, &error);
  if (!gif) return false;
  bool ok = false;
  GifRecordType type = UNDEFINED_RECORD_TYPE;
  // Skips the extensions before the first image. A failure inside leaves `type` at the extension
  // value, so the image branch is not entered and the result stays false.
  while (DGifGetRecordType(gif, &type) == GIF_OK &&
         type == EXTENSION_RECORD_TYPE) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
    // giflib sets `block` to null after the last sub-block, which ends the loop.
    while (block && DGifGetExtensionNext(gif, &block) == GIF_OK) {
    }
  }
  if (type == IMAGE_DESC_RECORD_TYPE && DGifGetImageDesc(gif) == GIF_OK) {
    const GifImageDesc& desc = gif->Image;
    screen->assign(
        static_cast<size_t>(gif->SWidth) * static_cast<size_t>(gif->SHeight),
        0);
    ok = true;
    // Rows land in the order the file stores them, hence the need for a GIF that is not
    // interlaced.
    for (int y = 0; ok && y < desc.Height; ++y)
      ok = DGifGetLine(gif,
                       screen->data() +
                           static_cast<size_t>(desc.Top + y) *
                               static_cast<size_t>(gif->SWidth) +
                           static_cast<size_t>(desc.Left),
                       desc.Width) == GIF_OK;
  }
  DGifCloseFile(gif, &error);
  return ok;
}

void report_pixels(benchmark::State& state, int size) {
  // Reported as pixels per second: a 900 tile counts 810000 pixels for each iteration.
  state.counters["pixels"] =
      benchmark::Counter(static_cast<double>(size) * size,
                         benchmark::Counter::kIsIterationInvariantRate);
}

void with_gif2png(benchmark::State& state, std::vector<uint8_t> gif, int size) {
  for (auto _ : state) {
    // A fresh image in each iteration, so its allocation is part of the measured time.
    tilegrab::IndexedImage image;
    std::string error;
    if (!tilegrab::decode_gif(gif, image, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(image.pixels.data());
  }
  report_pixels(state, size);
}

void with_giflib(benchmark::State& state, std::vector<uint8_t> gif, int size) {
  // Kept across iterations, so the screen's memory is reused, though it is cleared again each
  // time.
  std::vector<uint8_t> screen;
  for (auto _ : state) {
    if (!decode_with_giflib(gif, &screen)) {
      state.SkipWithError("giflib cannot read the tile");
      return;
    }
    benchmark::DoNotOptimize(screen.data());
  }
  report_pixels(state, size);
}

}  // namespace

// The benchmarks are registered at run time, with names such as "32c-900/gif2png". The tiles are
// all encoded before the first benchmark runs, so drawing them is not timed.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int colours : kColours) {
    for (int size : kSizes) {
      std::vector<uint8_t> gif =
          tilegrab::testing::encode_gif(bench::map_tile(colours, size));
      std::string tile =
          std::to_string(colours) + "c-" + std::to_string(size) + "/";
      // The registered benchmark keeps its own copy of `gif`, which it needs because it runs after
      // this loop's vector is gone.
      benchmark::RegisterBenchmark((tile + "gif2png").c_str(), with_gif2png,
                                   gif, size)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((tile + "giflib").c_str(), with_giflib, gif,
                                   size)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
