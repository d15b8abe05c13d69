/*
 * Finds how many pixels a kilometre takes along the map's centre latitude, then tries the round
 * distances from the shortest up and keeps the last that fits.
 */
#include "tools/overview/scale_bar.h"

#include <cmath>

namespace tilegrab {
namespace {

// The round distances, shortest first: 1, 2 and 5 times 10^k kilometres.
constexpr int kLowestPower = -3;  // 1 m
constexpr int kHighestPower = 4;  // up to 20000 km, half round the earth
constexpr double kLongest = 20000;

std::string label_of(double km) {
  if (km >= 1) return std::to_string(std::lround(km)) + " km";
  return std::to_string(std::lround(km * 1000)) + " m";
}

}  // namespace

double pixels_per_km(const Frame& frame) {
  const GeoRect& extent = frame.extent();
  double centre = (extent.south + extent.north) / 2;
  double km_per_degree =
      kMeanKmPerDegree * std::cos(centre * 3.141592653589793 / 180);
  double result = frame.pixels_per_degree() / km_per_degree;
  // At 90 degrees the computed cosine is about 6e-17 rather than 0, so the quotient would be huge
  // but finite; the lower bound on km_per_degree catches that.
  if (!std::isfinite(result) || !(km_per_degree > 1e-9)) return 0;
  return result;
}

std::optional<ScaleBar> choose_scale_bar(const Frame& frame, int most_pixels) {
  double per_km = pixels_per_km(frame);
  std::optional<ScaleBar> best;
  if (!(per_km > 0)) return best;
  for (int power = kLowestPower; power <= kHighestPower; ++power) {
    for (double step : {1.0, 2.0, 5.0}) {
      double km = step * std::pow(10.0, power);
      if (km > kLongest) return best;
      double length = km * per_km;
      // Distances only grow from here on, so the first too long ends the search. Testing before
      // rounding keeps the rounded length within the whole number most_pixels too.
      if (length > most_pixels) return best;
      if (length < 1) continue;
      best = ScaleBar{km, static_cast<int>(std::lround(length)), label_of(km)};
    }
  }
  return best;
}

}  // namespace tilegrab
