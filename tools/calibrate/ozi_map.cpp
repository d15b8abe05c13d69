#include "tools/calibrate/ozi_map.h"

#include <numbers>

#include "tools/calibrate/number_text.h"

namespace tilegrab {
namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr int kPointLines = 30;
constexpr int kCorners = 4;
// Decimals of a calibration point's minutes (a millionth of a minute is
// 2 mm, far below a pixel at every scale tilegrab fetches) and of the
// moving map's degrees.
constexpr int kMinuteDecimals = 6;
constexpr int kDegreeDecimals = 6;
// The WGS 84 ellipsoid's equatorial radius, metres.
constexpr double kEarthRadius = 6378137.0;

struct Corner {
  int x = 0;  // pixel
  int y = 0;
  double lat = 0;
  double lon = 0;
};

// The corner pixels clockwise from the north-west, each with the place
// of its outer corner on the image's grid: a pixel's place is that of
// its north-west corner, as GDAL reads the points.
void corners(const CalibratedTile& tile, Corner out[kCorners]) {
  const int right = tile.width - 1;
  const int bottom = tile.height - 1;
  const double dx = degrees_per_pixel_x(tile);
  const double dy = degrees_per_pixel_y(tile);
  const GeoRect& g = tile.ground;
  out[0] = {0, 0, g.north, g.west};
  out[1] = {right, 0, g.north, g.west + right * dx};
  out[2] = {right, bottom, g.north - bottom * dy, g.west + right * dx};
  out[3] = {0, bottom, g.north - bottom * dy, g.west};
}

std::string two_digits(int n) {
  return n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

// "  47, 30.000000,N" for a latitude, "   7, 50.000000,E" for a longitude.
std::string angle_field(double value, char positive, char negative) {
  DegreesMinutes dm = degrees_minutes(value, kMinuteDecimals);
  return right_aligned(std::to_string(dm.degrees), 4) + "," +
         right_aligned(dm.minutes, 10) + "," +
         (dm.negative ? negative : positive);
}

// Calibration point `number`; null `corner` for one of the empty points
// the format lists after the four corners.
std::string point_line(int number, const Corner* corner) {
  std::string line = "Point" + two_digits(number) + ",xy,";
  if (corner) {
    line += right_aligned(std::to_string(corner->x), 5) + "," +
            right_aligned(std::to_string(corner->y), 5) + ",in, deg," +
            angle_field(corner->lat, 'N', 'S') + "," +
            angle_field(corner->lon, 'E', 'W');
  } else {
    line += "     ,     ,in, deg,    ,          ,N,    ,          ,W";
  }
  return line + ", grid,   ,           ,           ,N";
}

// Metres per pixel down the image, for the moving map's scale.
double metres_per_pixel(const CalibratedTile& tile) {
  return degrees_per_pixel_y(tile) * std::numbers::pi / 180 * kEarthRadius;
}

}  // namespace

std::string ozi_map(const CalibratedTile& tile) {
  Corner corner[kCorners];
  corners(tile, corner);
  std::string text;
  auto line = [&text](const std::string& s) { text += s + kLineEnd; };
  line("OziExplorer Map Data File Version 2.2");
  line(tile.image);
  line(tile.image);
  line("1 ,Map Code,");
  line("WGS 84,WGS 84,   0.0000,   0.0000,WGS 84");
  line("Reserved 1");
  line("Reserved 2");
  line("Magnetic Variation,,,E");
  line(
      "Map Projection,Latitude/Longitude,PolyCal,No,AutoCalOnly,No,"
      "BSBUseWPX,No");
  for (int i = 0; i < kPointLines; ++i)
    line(point_line(i + 1, i < kCorners ? &corner[i] : nullptr));
  line("Projection Setup,,,,,,,,,,");
  line("Map Feature = MF ; Map Comment = MC     These follow if they exist");
  line("Track File = TF      These follow if they exist");
  line("Moving Map Parameters = MM?    These follow if they exist");
  line("MM0,Yes");
  line("MMPNUM," + std::to_string(kCorners));
  for (int i = 0; i < kCorners; ++i)
    line("MMPXY," + std::to_string(i + 1) + "," + std::to_string(corner[i].x) +
         "," + std::to_string(corner[i].y));
  for (int i = 0; i < kCorners; ++i)
    line("MMPLL," + std::to_string(i + 1) + "," +
         right_aligned(fixed(corner[i].lon, kDegreeDecimals), 11) + "," +
         right_aligned(fixed(corner[i].lat, kDegreeDecimals), 11));
  line("MM1B," + fixed(metres_per_pixel(tile), kDegreeDecimals));
  line("MOP,Map Open Position,0,0");
  line("IWH,Map Image Width/Height," + std::to_string(tile.width) + "," +
       std::to_string(tile.height));
  return text;
}

}  // namespace tilegrab
