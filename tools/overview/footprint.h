// Where a tile lies on the ground.  tilegrab lays tiles on a grid whose
// steps are the tile's extent less an overlap share; the extent grows
// with the scale, and its east-west size widens with the latitude.  The
// index line gives the centre, the scale and the image size, and the
// image size tells which edition of tilegrab wrote it, and so the
// constants of its grid.

#ifndef TILEGRAB_TOOLS_OVERVIEW_FOOTPRINT_H_
#define TILEGRAB_TOOLS_OVERVIEW_FOOTPRINT_H_

#include <string>

#include "tools/overview/index_line.h"

namespace overview {

struct Edition {
  const char* name;
  int image_size;     // width and height of its tiles in pixels
  double step_unit;   // degrees of step base per unit of scale
  double multiplier;  // resolution multiplier
  bool direct;        // direct edition: latitude extent d x 1.2
};

// The edition whose tiles have this image size, or nullptr: 1332 and
// 1998 square are the direct edition's, 900 square the scrape edition's.
const Edition* edition_for_size(int width, int height);

// A latitude/longitude box in decimal degrees.
struct Box {
  double south = 0;
  double north = 0;
  double west = 0;
  double east = 0;
};

// The ground a tile covers, centred on its centre: with the step base
// d = scale x step unit x multiplier, d x 1.2 (direct edition) or
// d x 1000 / 780 (scrape edition) degrees of latitude, and
// d x 1.25 / |cos(latitude)| degrees of longitude.  On failure (an image
// size no edition writes, or a box too large or too small to hold in
// doubles at that place), returns false and sets `reason`.
bool footprint(const IndexEntry& entry, Box* box, std::string* reason);

// Widens `extent` to hold `box`.
void include(Box* extent, const Box& box);

}  // namespace overview

#endif  // TILEGRAB_TOOLS_OVERVIEW_FOOTPRINT_H_
