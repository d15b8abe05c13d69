#include "tools/overview/margins.h"

#include <algorithm>
#include <utility>

#include "tools/overview/font.h"
#include "tools/overview/graticule.h"

namespace tilegrab {
namespace {

constexpr Rgb kText{0, 0, 0};

// The rows a line of text takes, the space under it included.
int line_height(int scale) { return (kGlyphHeight + 3) * scale; }

// The gap between the map and the margins' contents.
int gap(int scale) { return 3 * scale; }

// The bar's thickness: half a line of text.
int bar_height(int scale) { return (kGlyphHeight / 2 + 1) * scale; }

void fill(Canvas& canvas, const PixelRect& rect, Rgb colour) {
  for (int y = rect.y0; y < rect.y1; ++y)
    for (int x = rect.x0; x < rect.x1; ++x) canvas.set(x, y, colour);
}

void write(Canvas& canvas, const std::string& text, int x, int y, int scale) {
  draw_text(text, x, y, scale,
            [&canvas](int px, int py) { canvas.set(px, py, kText); });
}

}  // namespace

std::vector<std::string> wrap_text(const std::string& text, int width,
                                   int scale) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (line.empty()) {
      line = word;
      continue;
    }
    std::string longer = line;
    longer += ' ';
    longer += word;
    if (text_width(longer, scale) <= width) {
      line = std::move(longer);
      continue;
    }
    lines.push_back(line);
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

Margins::Margins(Frame& frame, const std::string& legend) {
  scale_ = label_scale(frame);
  const LabelRoom room = grid_label_room(frame);
  frame.place_at(room.left, room.top);
  const PixelRect area = frame.area();
  // The bar at most a third of the map, so that its label fits beside;
  // beside a narrow map, as long as two characters.
  bar_ = choose_scale_bar(
      frame, std::max(frame.width() / 3, 2 * kGlyphWidth * scale_));
  legend_ = wrap_text(legend, frame.width() + room.right, scale_);

  int right = area.x1 + room.right;
  int y = area.y1 + gap(scale_);
  bar_top_ = y;
  if (bar_) {
    right = std::max(right, area.x0 + bar_->pixels + 2 * gap(scale_) +
                                text_width(bar_->label, scale_));
    y += line_height(scale_);
  }
  legend_top_ = y;
  for (const std::string& line : legend_) {
    right = std::max(right, area.x0 + text_width(line, scale_) + gap(scale_));
    y += line_height(scale_);
  }
  // Room also for the half of a latitude label that reaches below the
  // map beside it.
  width_ = right;
  height_ = std::max(y, area.y1 + kGlyphHeight * scale_) + gap(scale_);
}

void Margins::draw(Canvas& canvas, const Frame& frame) const {
  draw_grid_labels(canvas, frame);
  const int left = frame.area().x0;
  if (bar_) {
    // The bar's left end at the map's west edge, its label after it,
    // both on the middle of the text line.
    int text_top = bar_top_;
    int bar_top = text_top + (kGlyphHeight * scale_ - bar_height(scale_)) / 2;
    fill(canvas,
         {left, bar_top, left + bar_->pixels, bar_top + bar_height(scale_)},
         kText);
    write(canvas, bar_->label, left + bar_->pixels + gap(scale_), text_top,
          scale_);
  }
  int y = legend_top_;
  for (const std::string& line : legend_) {
    write(canvas, line, left, y, scale_);
    y += line_height(scale_);
  }
}

}  // namespace tilegrab
