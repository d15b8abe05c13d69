#include "tools/overview/graticule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/overview/font.h"

namespace overview {
namespace {

constexpr Rgb kLineColour{40, 90, 200};
constexpr Rgb kLabelGround{255, 255, 255};
constexpr Rgb kLabelText{0, 0, 0};
constexpr int kMostLines = 12;

// The label font's pixel size: larger on larger pictures.
int label_scale(const Frame& frame) {
  return std::clamp(std::max(frame.width(), frame.height()) / 600, 1, 3);
}

struct Axis {
  double low;
  double high;
  int decimals;
  std::vector<double> values;
};

Axis axis(double low, double high) {
  double spacing = grid_spacing(high - low);
  return {low, high, spacing_decimals(spacing),
          grid_values(low, high, spacing)};
}

// The pixel a position falls in, kept within a pixel of [0, limit) so
// that no value, however far off, overflows.
int pixel(double position, int limit) {
  if (!(position >= 0)) return -1;
  if (position >= limit) return limit;
  return static_cast<int>(position);
}

void fill(Canvas* canvas, const PixelRect& rect, Rgb colour) {
  for (int y = rect.y0; y < rect.y1; ++y)
    for (int x = rect.x0; x < rect.x1; ++x) canvas->set(x, y, colour);
}

// Draws `text` with its top left corner at (x, y) on a white ground one
// font pixel wider all round; returns the ground's rectangle.
PixelRect draw_label(Canvas* canvas, const std::string& text, int x, int y,
                     int scale) {
  PixelRect ground{x - scale, y - scale, x + text_width(text, scale) + scale,
                   y + (kGlyphHeight + 1) * scale};
  fill(canvas, ground, kLabelGround);
  draw_text(text, x, y, scale,
            [canvas](int px, int py) { canvas->set(px, py, kLabelText); });
  return ground;
}

}  // namespace

double grid_spacing(double span) {
  double wanted = span / 4;
  double power = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double step : {1.0, 2.0, 5.0}) {
    if (step * power >= wanted) return step * power;
  }
  return 10 * power;
}

int spacing_decimals(double spacing) {
  // 1, 2 and 5 times 10^k need -k decimals; allow for rounding in log10.
  double exponent = std::floor(std::log10(spacing) + 1e-9);
  return exponent >= 0 ? 0 : static_cast<int>(std::min(-exponent, 20.0));
}

std::vector<double> grid_values(double low, double high, double spacing) {
  std::vector<double> values;
  if (!(spacing > 0)) return values;
  double first = std::ceil(low / spacing);
  double last = std::floor(high / spacing);
  // Where the multiples are too large for 1 to count, stop at once.
  for (double k = first; k <= last && values.size() < kMostLines; ++k) {
    values.push_back(k * spacing);
    if (k + 1 == k) break;
  }
  return values;
}

std::string grid_label(double value, int decimals, char positive,
                       char negative) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(value));
  std::string label = text;
  if (label.find_first_not_of("0.") == std::string::npos) return label;
  return label + (value > 0 ? positive : negative);
}

void draw_grid_lines(Canvas* canvas, const Frame& frame) {
  const GeoRect& extent = frame.extent();
  auto plot = [canvas](int x, int y) { canvas->set(x, y, kLineColour); };
  int right = frame.width() - 1;
  int bottom = frame.height() - 1;
  for (double lon : axis(extent.west, extent.east).values) {
    int x = std::min(pixel(frame.x_of(lon), frame.width()), right);
    draw_line(x, 0, x, bottom, plot);
  }
  for (double lat : axis(extent.south, extent.north).values) {
    int y = std::min(pixel(frame.y_of(lat), frame.height()), bottom);
    draw_line(0, y, right, y, plot);
  }
}

void draw_grid_labels(Canvas* canvas, const Frame& frame) {
  const GeoRect& extent = frame.extent();
  int scale = label_scale(frame);
  int margin = 2 * scale;
  int band = kGlyphHeight * scale + 2 * margin;  // the top edge's labels

  Axis lons = axis(extent.west, extent.east);
  int free_from = 0;  // labels must not overlap
  for (double lon : lons.values) {
    std::string text = grid_label(lon, lons.decimals, 'E', 'W');
    int x = pixel(frame.x_of(lon), frame.width()) + margin;
    if (x - scale < free_from) continue;
    free_from = draw_label(canvas, text, x, margin, scale).x1 + scale;
  }

  Axis lats = axis(extent.south, extent.north);
  int free_above = frame.height() + 1;
  for (double lat : lats.values) {  // south first: bottom up
    std::string text = grid_label(lat, lats.decimals, 'N', 'S');
    int y =
        pixel(frame.y_of(lat), frame.height()) - margin - kGlyphHeight * scale;
    if (y - scale < band || y + (kGlyphHeight + 1) * scale > free_above)
      continue;
    free_above = draw_label(canvas, text, margin, y, scale).y0 - scale;
  }
}

}  // namespace overview
