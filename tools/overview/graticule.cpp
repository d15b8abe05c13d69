/*
 * Picks round degree values inside the frame's extent, draws their lines on the map and their
 * labels in the margins. For each direction `axis` derives the spacing from the span, and from the
 * spacing both the values and their decimals, so that lines, labels and the room reserved for them
 * agree. `grid_label_room` depends on the extent and size but not on the position, so it can be
 * asked before `Frame::place_at`; the drawing functions use the position and need the map placed
 * first.
 */
#include "tools/overview/graticule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/overview/font.h"

namespace tilegrab {
namespace {

constexpr Rgb kLineColour{40, 90, 200};
constexpr Rgb kLabelText{0, 0, 0};
// Bounds the loop in `grid_values` for whatever spacing it is given; `grid_spacing` itself leads
// to about five lines at most.
constexpr int kMostLines = 12;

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

Axis longitudes(const Frame& frame) {
  return axis(frame.extent().west, frame.extent().east);
}

Axis latitudes(const Frame& frame) {
  return axis(frame.extent().south, frame.extent().north);
}

// The pixel a position falls in, kept within a pixel of [first, end) so
// that no value, however far off, overflows.
int pixel(double position, int first, int end) {
  // The negated test sends NaN to `first - 1` too.
  if (!(position >= first)) return first - 1;
  if (position >= end) return end;
  return static_cast<int>(position);
}

// The pixel column of a longitude's line and the row of a latitude's.
int column_of(const Frame& frame, double lon) {
  PixelRect area = frame.area();
  // A line on the east edge falls on `area.x1`, one past the map, and is pulled into the last
  // column: 400 becomes 399.
  return std::min(pixel(frame.x_of(lon), area.x0, area.x1), area.x1 - 1);
}

int row_of(const Frame& frame, double lat) {
  PixelRect area = frame.area();
  return std::min(pixel(frame.y_of(lat), area.y0, area.y1), area.y1 - 1);
}

// The gap between a label and the map, and between labels.
int gap(int scale) { return 2 * scale; }

int widest(const Axis& axis, char positive, char negative, int scale) {
  int width = 0;
  for (double value : axis.values)
    width = std::max(
        width, text_width(grid_label(value, axis.decimals, positive, negative),
                          scale));
  return width;
}

bool apart(const PixelRect& a, const PixelRect& b, int space) {
  // Enough space in one direction will do; labels collide only when they are too close in both.
  return a.x1 + space <= b.x0 || b.x1 + space <= a.x0 || a.y1 + space <= b.y0 ||
         b.y1 + space <= a.y0;
}

// Draws `text` into `place` unless it would touch a label in `drawn`.
void draw_label(Canvas& canvas, const std::string& text, const PixelRect& place,
                int scale, std::vector<PixelRect>& drawn) {
  // The earlier label wins: one that is refused is not recorded, so it blocks no later label.
  for (const PixelRect& other : drawn)
    if (!apart(place, other, scale)) return;
  drawn.push_back(place);
  draw_text(text, place.x0, place.y0, scale,
            [&canvas](int px, int py) { canvas.set(px, py, kLabelText); });
}

}  // namespace

int label_scale(const Frame& frame) {
  // Whole division: 400 pixels give 0, raised to 1; 1600 give 2; from 1800 on it stays at 3.
  return std::clamp(std::max(frame.width(), frame.height()) / 600, 1, 3);
}

LabelRoom grid_label_room(const Frame& frame) {
  int scale = label_scale(frame);
  // Half the widest label, rounded up so that an odd width does not lose its last pixel.
  int half_lon = (widest(longitudes(frame), 'E', 'W', scale) + 1) / 2;
  LabelRoom room;
  room.top = kGlyphHeight * scale + 2 * gap(scale);
  // A longitude label centred on the west edge reaches left as well, so the margin holds the wider
  // of the two needs.
  room.left =
      std::max(widest(latitudes(frame), 'N', 'S', scale) + 2 * gap(scale),
               half_lon + gap(scale));
  room.right = half_lon + gap(scale);
  return room;
}

double grid_spacing(double span) {
  double wanted = span / 4;
  // The power of ten at or below `wanted`: a span of 1.2646 wants 0.316, the power is 0.1, and 0.5
  // is the first step to reach it.
  double power = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double step : {1.0, 2.0, 5.0}) {
    if (step * power >= wanted) return step * power;
  }
  // Reached when `wanted` lies above five times the power: a span of 360 wants 90 and gets 100.
  return 10 * power;
}

int spacing_decimals(double spacing) {
  // 1, 2 and 5 times 10^k need -k decimals; allow for rounding in log10.
  double exponent = std::floor(std::log10(spacing) + 1e-9);
  return exponent >= 0 ? 0 : static_cast<int>(std::min(-exponent, 20.0));
}

std::vector<double> grid_values(double low, double high, double spacing) {
  std::vector<double> values;
  // Written so that NaN is turned away along with zero and negative spacings.
  if (!(spacing > 0)) return values;
  double first = std::ceil(low / spacing);
  double last = std::floor(high / spacing);
  // Where the multiples are too large for 1 to count, stop at once.
  for (double k = first; k <= last && values.size() < kMostLines; ++k) {
    // Multiplied afresh for each line, so that rounding errors do not add up.
    values.push_back(k * spacing);
    // Near 1e17 adding 1 changes nothing, and the loop would repeat one value up to the cap.
    if (k + 1 == k) break;
  }
  return values;
}

std::string grid_label(double value, int decimals, char positive,
                       char negative) {
  // Holds the 309 digits of the largest double with the 20 decimals `spacing_decimals` allows.
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::abs(value));
  std::string label = text;
  // Judged by the text, not the value: -1e-17 at two decimals writes "0.00" and gets no letter.
  if (label.find_first_not_of("0.") == std::string::npos) return label;
  return label + (value > 0 ? positive : negative);
}

void draw_grid_lines(Canvas& canvas, const Frame& frame) {
  const PixelRect area = frame.area();
  auto plot = [&canvas](int x, int y) { canvas.set(x, y, kLineColour); };
  for (double lon : longitudes(frame).values) {
    int x = column_of(frame, lon);
    draw_line(x, area.y0, x, area.y1 - 1, plot);
  }
  for (double lat : latitudes(frame).values) {
    int y = row_of(frame, lat);
    draw_line(area.x0, y, area.x1 - 1, y, plot);
  }
}

void draw_grid_labels(Canvas& canvas, const Frame& frame) {
  const PixelRect area = frame.area();
  const int scale = label_scale(frame);
  const int space = gap(scale);
  const int text_height = kGlyphHeight * scale;
  auto tick = [&canvas](int x0, int y0, int x1, int y1) {
    draw_line(x0, y0, x1, y1,
              [&canvas](int x, int y) { canvas.set(x, y, kLineColour); });
  };
  // Shared by both directions, so a latitude label near the corner gives way to a longitude label
  // already there.
  std::vector<PixelRect> drawn;

  Axis lons = longitudes(frame);
  for (double lon : lons.values) {
    std::string text = grid_label(lon, lons.decimals, 'E', 'W');
    int x = column_of(frame, lon);
    int width = text_width(text, scale);
    int top = area.y0 - space - text_height;
    draw_label(canvas, text,
               {x - width / 2, top, x - width / 2 + width, top + text_height},
               scale, drawn);
    // Drawn even when the label was left out; it ends on the last row above the map.
    tick(x, area.y0 - space / 2, x, area.y0 - 1);
  }

  Axis lats = latitudes(frame);
  for (double lat : lats.values) {
    std::string text = grid_label(lat, lats.decimals, 'N', 'S');
    int y = row_of(frame, lat);
    int right = area.x0 - space;
    int top = y - text_height / 2;
    draw_label(canvas, text,
               {right - text_width(text, scale), top, right, top + text_height},
               scale, drawn);
    tick(area.x0 - space / 2, y, area.x0 - 1, y);
  }
}

}  // namespace tilegrab
