// The scale bar: a round distance along the picture's centre latitude,
// and the pixels it spans there.  Away from the centre latitude a degree
// of longitude is longer or shorter on the ground, the frame being plain
// latitude and longitude; the bar says where it holds.
#pragma once

#include <optional>
#include <string>

#include "tools/overview/frame.h"

namespace tilegrab {

// Kilometres in a degree of a great circle on a sphere of the earth's
// mean radius, 6371.0088 km.
constexpr double kMeanKmPerDegree = 6371.0088 * 3.141592653589793 / 180;

struct ScaleBar {
  double km = 0;      // 1, 2 or 5 times a power of ten, 1 m to 20000 km
  int pixels = 0;     // its length, rounded
  std::string label;  // "5 km", "200 m"
};

// Pixels of the map for a kilometre east to west at its centre latitude;
// 0 where that is no number (at a pole).
double pixels_per_km(const Frame& frame);

// The longest round distance that spans at most `most_pixels` of `frame`
// at its centre latitude, and at least one; nullopt when there is none
// (a map that shows less than a metre, or a pole).
std::optional<ScaleBar> choose_scale_bar(const Frame& frame, int most_pixels);

}  // namespace tilegrab
