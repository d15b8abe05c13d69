#include "geo/tile_name.h"

#include <cmath>

#include "base/text_format.h"

namespace tilegrab {

std::string tile_name(const std::string& prefix, int actual_scale, double lat,
                      double lon) {
  // Halfway thousands go to the even neighbour: 197500 gives 198, 592500
  // gives 592.
  long thousands = std::lrint(actual_scale / 1000.0);
  return text_format("%s%ld-%.4f-%.4f", prefix.c_str(), thousands, lat, lon);
}

}  // namespace tilegrab
