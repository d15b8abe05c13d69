// The size a tile's PNG states in its header, read without decoding the
// image: tilegrab-calibrate writes it into the calibration files and
// tilegrab-mappage checks it against the tile's index line.
#pragma once

#include <cstdio>
#include <string>

namespace tilegrab {

// Reads the width and height from the PNG's header (its signature and
// IHDR, geo/png_header.h) at the start of `file`; false, with `reason`
// set, for a file that is no PNG or states no usable size.
bool read_png_size(std::FILE* file, int& width, int& height,
                   std::string& reason);

}  // namespace tilegrab
