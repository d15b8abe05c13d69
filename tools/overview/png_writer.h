// Writing the canvas as an 8-bit RGB PNG.
#pragma once

#include <cstdio>
#include <string>

#include "tools/overview/raster.h"

namespace tilegrab {

// Writes `canvas` to `file` as a non-interlaced RGB PNG.  On failure,
// returns false and sets `error`; the caller checks the file's own write
// errors when it closes it.
bool write_png(const Canvas& canvas, std::FILE* file, std::string& error);

}  // namespace tilegrab
