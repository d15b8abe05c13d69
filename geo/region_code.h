// The direct edition's map set for a tile: "USA0409", "EUR0809" or
// "WLD0409".
#pragma once

namespace tilegrab {

const char* region_code(double lat, double lon, bool wld);

}  // namespace tilegrab
