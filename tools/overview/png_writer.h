// Writing the canvas as an 8-bit RGB PNG.

#ifndef TILEGRAB_TOOLS_OVERVIEW_PNG_WRITER_H_
#define TILEGRAB_TOOLS_OVERVIEW_PNG_WRITER_H_

#include <cstdio>
#include <string>

#include "tools/overview/raster.h"

namespace overview {

// Writes `canvas` to `file` as a non-interlaced RGB PNG.  On failure,
// returns false and sets `error`; the caller checks the file's own write
// errors when it closes it.
bool write_png(const Canvas& canvas, std::FILE* file, std::string* error);

}  // namespace overview

#endif  // TILEGRAB_TOOLS_OVERVIEW_PNG_WRITER_H_
