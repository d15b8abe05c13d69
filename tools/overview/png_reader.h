// Reading a PNG row by row as 8-bit RGBA, whatever its colour type, bit
// depth or interlacing, so that a tile never needs to be held whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tilegrab {

// Larger PNGs are refused before anything is allocated for them.
constexpr int kMaxPngSide = 16384;
// An interlaced PNG is only whole after its last pass, so it is read
// into memory at once; this many pixels at the most.
constexpr int64_t kMaxInterlacedPixels = int64_t{4096} * 4096;

// Takes the rows of one picture.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // The picture's size, before the first row.  Returning false (with
  // `error` set) ends the reading.
  virtual bool begin(int width, int height, std::string& error) = 0;
  // Each row in turn, top first: `width` pixels of red, green, blue and
  // alpha.  Must not throw.
  virtual void row(const uint8_t* rgba) = 0;
};

// Reads the PNG from `file` and hands it to `sink`.  On failure (not a
// PNG, damaged, too large), returns false and sets `error`; the rows
// read before a fault have reached the sink.
bool read_png(std::FILE* file, RowSink& sink, std::string& error);

}  // namespace tilegrab
