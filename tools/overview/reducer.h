// Drawing a tile into its place on the canvas as its rows arrive: each
// canvas pixel gets the average of the tile pixels that fall on it (or,
// where the tile is smaller than its place, the one it falls in), laid
// over what is there by its alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/overview/png_reader.h"
#include "tools/overview/raster.h"

namespace tilegrab {

// Source pixels [first, end) for one target pixel.
struct Span {
  uint32_t first = 0;
  uint32_t end = 0;
  bool operator==(const Span&) const = default;
};

// How `source` pixels spread over `target` pixels, both at least one:
// one span per target pixel, in order, covering the source without gaps.
// Spans are either the same or apart: when the source is the larger, no
// two share a pixel; when it is the smaller, neighbours repeat one.
std::vector<Span> spans(int source, int target);

class TileReducer : public RowSink {
 public:
  // Draws into `place`, which must lie inside `canvas`.
  TileReducer(Canvas& canvas, const PixelRect& place);

  bool begin(int width, int height, std::string& error) override;
  void row(const uint8_t* rgba) override;

 private:
  struct Sum {
    uint64_t red = 0;  // colours times alpha
    uint64_t green = 0;
    uint64_t blue = 0;
    uint64_t alpha = 0;
  };

  void add(const uint8_t* rgba);
  void flush();

  Canvas* canvas_;
  PixelRect place_;
  std::vector<Span> columns_;
  std::vector<Span> rows_;
  std::vector<Sum> sums_;  // one per column of the place
  uint32_t source_row_ = 0;
  size_t target_row_ = 0;  // the row of the place being summed
};

}  // namespace tilegrab
