// A few labelled lines of latitude and longitude across the picture, so
// that it can be matched to a map.
#pragma once

#include <string>
#include <vector>

#include "tools/overview/frame.h"
#include "tools/overview/raster.h"

namespace tilegrab {

// The spacing of lines across `span` degrees: the smallest 1, 2 or 5
// times a power of ten that draws at most four or five lines.
double grid_spacing(double span);

// Decimals that write every multiple of `spacing` exactly.
int spacing_decimals(double spacing);

// The multiples of `spacing` in [low, high], lowest first; at most a
// dozen, however the numbers lie.
std::vector<double> grid_values(double low, double high, double spacing);

// A line's label: the value without sign, then `positive` or `negative`
// for its side of zero, or none where it writes as zero ("47.5N", "8E",
// "0").
std::string grid_label(double value, int decimals, char positive,
                       char negative);

// The size of the margins' lettering at a map of `frame`'s size, in
// pixels per font pixel: larger on larger pictures.
int label_scale(const Frame& frame);

// The room the labels take around a map of `frame`'s size: left of it
// the latitudes, above it the longitudes, and right of it the overhang
// of a longitude label centred on a line near the east edge.
struct LabelRoom {
  int left = 0;
  int top = 0;
  int right = 0;
};
LabelRoom grid_label_room(const Frame& frame);

// The lines, across the map only, over its tiles.
void draw_grid_lines(Canvas& canvas, const Frame& frame);

// The labels in the margins, which must be as large as grid_label_room
// says: each longitude centred above its line, each latitude right of
// left of the map level with its line, each with a tick to the map; a label
// that would touch another is left out.  No label pixel falls on the map.
void draw_grid_labels(Canvas& canvas, const Frame& frame);

}  // namespace tilegrab
