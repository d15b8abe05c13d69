// A few labelled lines of latitude and longitude across the picture, so
// that it can be matched to a map.

#ifndef TILEGRAB_TOOLS_OVERVIEW_GRATICULE_H_
#define TILEGRAB_TOOLS_OVERVIEW_GRATICULE_H_

#include <string>
#include <vector>

#include "tools/overview/frame.h"
#include "tools/overview/raster.h"

namespace overview {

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

// The lines, under everything else that is drawn on the tiles.
void draw_grid_lines(Canvas* canvas, const Frame& frame);

// The labels on a white ground, longitudes along the top edge and
// latitudes along the left edge; drawn last, on top of everything.
void draw_grid_labels(Canvas* canvas, const Frame& frame);

}  // namespace overview

#endif  // TILEGRAB_TOOLS_OVERVIEW_GRATICULE_H_
