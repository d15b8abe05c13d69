// Fixtures for tilegrab-calibrate's tests: tiles with a ground of round
// numbers, and PNG files to calibrate.
#pragma once

#include <cstdint>
#include <string>

#include "tools/calibrate/calibrated_tile.h"

namespace tilegrab::testing {

// A tile named NAME.png of `size` pixels square over `ground`.
CalibratedTile tile(const std::string& name, int scale, int size,
                    const GeoRect& ground);

// A PNG of `width` x `height` in one RGB colour, alpha `alpha`
// everywhere; a test failure when it cannot be written.
void write_png(const std::string& path, int width, int height, uint8_t red,
               uint8_t green, uint8_t blue, uint8_t alpha = 255);

}  // namespace tilegrab::testing
