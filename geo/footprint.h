// Where a tile lies on the ground.  Tiles lie on a grid whose steps are
// the tile's extent less an overlap share; the extent grows with the
// scale, and its east-west size widens with the latitude.  Each map
// service's grid is a few plain numbers, kept here once: the editions lay
// their grids with them, and whoever reads an index line finds a tile's
// ground with them.  Pure geography: numbers in, values out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "geo/index_line.h"

namespace tilegrab {

// A latitude/longitude rectangle in degrees, south <= north, west <= east.
struct GeoRect {
  double south = 0;
  double north = 0;
  double west = 0;
  double east = 0;
};

// The direct service: images 1332 pixels square at a resolution
// multiplier of 1, 1998 at 1.5 (high resolution); a tile is 1.2 step bases
// tall.
inline constexpr double kDirectDegreesPerScaleUnit = 2.8e-06;
inline constexpr double kDirectHeightFactor = 1.2;
inline constexpr int kDirectBaseImageSize = 1332;
inline constexpr double kDirectStandardResolution = 1.0;
inline constexpr double kDirectHighResolution = 1.5;

// The scraped service: images 900 pixels square, always at a resolution
// multiplier of 1.5; a tile is 1000 / 780 step bases tall, and its grid
// multiplies by the first number before it divides by the second.
inline constexpr double kScrapeDegreesPerScaleUnit = 1e-06;
inline constexpr double kScrapeHeightTimes = 1000.0;
inline constexpr double kScrapeHeightPer = 780.0;
inline constexpr double kScrapeHeightFactor =
    kScrapeHeightTimes / kScrapeHeightPer;
inline constexpr int kScrapeImageSize = 900;
inline constexpr double kScrapeResolutionMultiplier = 1.5;

// The grid of one kind of tile an edition writes, told apart by its image
// size.
struct TileShape {
  std::string_view edition;       // "direct" or "scrape"
  int image_size;                 // width and height in pixels
  double resolution_multiplier;   // what the image size was fetched at
  double degrees_per_scale_unit;  // the grid's step base per unit of scale
  double height_factor;           // step bases of latitude a tile covers
};

inline constexpr TileShape kTileShapes[] = {
    {"direct", kDirectBaseImageSize, kDirectStandardResolution,
     kDirectDegreesPerScaleUnit, kDirectHeightFactor},
    {"direct", static_cast<int>(kDirectBaseImageSize* kDirectHighResolution),
     kDirectHighResolution, kDirectDegreesPerScaleUnit, kDirectHeightFactor},
    {"scrape", kScrapeImageSize, kScrapeResolutionMultiplier,
     kScrapeDegreesPerScaleUnit, kScrapeHeightFactor},
};

// The shape whose images are `width` x `height` pixels, or nullptr: 1332
// and 1998 square are the direct edition's, 900 square the scrape
// edition's.
const TileShape* tile_shape_for_size(int width, int height);

// The ground a tile shows: a rectangle centred on the tile centre (lat,
// lon), as tall as the latitude step and as wide as the longitude step
// of the tile's row would be without the overlap that neighbouring tiles
// share.  `step_base` is the step base the walk lays the grid with
// (degrees; in the direct edition that of the actual scale);
// `lat_factor` turns it into the height (a shape's height_factor); the
// width is step_base * 1.25 / |cos(lat)|.
GeoRect tile_footprint(double step_base, double lat_factor, double lat,
                       double lon);

// The ground of the tile an index line gives: its shape from the image
// size, its step base from the scale.  nullopt, with `reason` set, for an
// image size no edition writes, a box too large or too small to hold in
// doubles at that place, a centre beyond the poles, or ground wider than
// 360 or taller than 180 degrees, which no tile of the earth shows.
std::optional<GeoRect> indexed_tile_footprint(const IndexEntry& entry,
                                              std::string* reason);

}  // namespace tilegrab
