/*
 * Shrinks or stretches a picture into a rectangle of the canvas while its rows stream in. begin
 * works out the spans of both axes and clears the state; row adds each source row to one Sum per
 * target column, and flush blends the sums into the canvas when the current row span is full. Only
 * one line of sums is held, so rows must come in order, after begin.
 */
#include "tools/overview/reducer.h"

#include <algorithm>

namespace tilegrab {
namespace {

// One colour channel laid over the canvas: (sum of colour x alpha +
// canvas x (255 x count - sum of alpha)) / (255 x count), rounded.
uint8_t blend(uint64_t premultiplied, uint64_t alpha, uint64_t count,
              uint8_t under) {
  // alpha is at most whole, so the subtraction cannot wrap. One pixel of 90 at alpha 128 over 224
  // gives (11520 + 224 * 127 + 127) / 255 = 157.
  uint64_t whole = 255 * count;
  return static_cast<uint8_t>(
      (premultiplied + uint64_t{under} * (whole - alpha) + whole / 2) / whole);
}

}  // namespace

std::vector<Span> spans(int source, int target) {
  std::vector<Span> result(static_cast<size_t>(target));
  uint64_t s = static_cast<uint64_t>(source);
  uint64_t t = static_cast<uint64_t>(target);
  // 5 onto 2 gives [0, 2) and [2, 5); 2 onto 4 gives [0, 1) twice, then [1, 2) twice, where max
  // keeps a span from being empty.
  for (size_t k = 0; k < result.size(); ++k) {
    auto first = static_cast<uint32_t>(uint64_t{k} * s / t);
    auto end = static_cast<uint32_t>((uint64_t{k} + 1) * s / t);
    result[k] = {first, std::max(end, first + 1)};
  }
  return result;
}

TileReducer::TileReducer(Canvas& canvas, const PixelRect& place)
    : canvas_(&canvas), place_(place) {}

bool TileReducer::begin(int width, int height, std::string& error) {
  if (width < 1 || height < 1) {
    error = "the PNG holds no pixels";
    return false;
  }
  columns_ = spans(width, place_.width());
  rows_ = spans(height, place_.height());
  sums_.assign(columns_.size(), Sum{});
  source_row_ = 0;
  target_row_ = 0;
  return true;
}

void TileReducer::row(const uint8_t* rgba) {
  // Once the place is full, further rows are dropped; rows_ would otherwise be read past its end.
  if (target_row_ >= rows_.size()) return;
  add(rgba);
  ++source_row_;
  if (source_row_ == rows_[target_row_].end) flush();
}

void TileReducer::add(const uint8_t* rgba) {
  for (size_t x = 0; x < columns_.size(); ++x) {
    Sum& sum = sums_[x];
    for (uint32_t c = columns_[x].first; c < columns_[x].end; ++c) {
      const uint8_t* p = rgba + 4 * size_t{c};
      // Weighting by alpha keeps the hidden colour of transparent pixels out of the average.
      sum.red += uint64_t{p[0]} * p[3];
      sum.green += uint64_t{p[1]} * p[3];
      sum.blue += uint64_t{p[2]} * p[3];
      sum.alpha += p[3];
    }
  }
}

// Writes the finished row of sums, and the rows after it that take the
// same source rows, then starts on the next.
void TileReducer::flush() {
  Span rows = rows_[target_row_];
  uint64_t height = rows.end - rows.first;
  for (; target_row_ < rows_.size() && rows_[target_row_] == rows;
       ++target_row_) {
    int y = place_.y0 + static_cast<int>(target_row_);
    for (size_t x = 0; x < columns_.size(); ++x) {
      const Sum& sum = sums_[x];
      uint64_t count = height * (columns_[x].end - columns_[x].first);
      Rgb& pixel = canvas_->at(place_.x0 + static_cast<int>(x), y);
      pixel = {blend(sum.red, sum.alpha, count, pixel.red),
               blend(sum.green, sum.alpha, count, pixel.green),
               blend(sum.blue, sum.alpha, count, pixel.blue)};
    }
  }
  sums_.assign(columns_.size(), Sum{});
}

}  // namespace tilegrab
