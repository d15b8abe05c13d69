// A tile's name, the file name of its image without the ending: written in
// the map index, listed by --list, and what tells two tiles of a plan
// apart.  Numbers in, text out.
#pragma once

#include <string>

namespace tilegrab {

// The tile name: prefix, scale in thousands, latitude, longitude.
std::string tile_name(const std::string& prefix, int actual_scale, double lat,
                      double lon);

}  // namespace tilegrab
