#include "geo/tile_name.h"

#include <cmath>

#include "base/text_format.h"

namespace tilegrab {

std::string tile_name(const std::string& prefix, int actual_scale, double lat,
                      double lon) {
  // Halfway thousands go to the even neighbour: 197500 gives 198, 592500
  // gives 592.
  long thousands = std::lrint(actual_scale / 1000.0);
  return text_format("%s%ld-%s-%s", prefix.c_str(), thousands,
                     fixed_decimals(lat, 4).c_str(),
                     fixed_decimals(lon, 4).c_str());
}

}  // namespace tilegrab
