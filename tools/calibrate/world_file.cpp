/*
 * Formats a tile's placement as world file text from its ground rectangle and degrees per pixel,
 * and holds the constant coordinate system text.
 */
#include "tools/calibrate/world_file.h"

#include "tools/calibrate/number_text.h"

namespace tilegrab {
namespace {

// A millionth of the smallest pixel tilegrab fetches, in degrees.
constexpr int kDecimals = 12;

}  // namespace

const char kWgs84Prj[] =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],"
    "PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

std::string world_file(const CalibratedTile& tile) {
  const double dx = degrees_per_pixel_x(tile);
  const double dy = degrees_per_pixel_y(tile);
  std::string text;
  // The position is a pixel's centre, hence the half steps inward: with west 8.0 and dx 1/1332,
  // the fifth line is 8.000375375375.
  for (double value : {dx, 0.0, 0.0, -dy, tile.ground.west + dx / 2,
                       tile.ground.north - dy / 2})
    text += fixed(value, kDecimals) + "\n";
  return text;
}

}  // namespace tilegrab
