// The size a PNG's header gives, read without decoding the image: the map
// page only needs to know that a tile's PNG is there and is the image its
// index line names.

#pragma once

#include <cstdio>
#include <string>

namespace mappage {

// Reads the signature and the IHDR chunk from the start of `file`; false,
// with `reason` set to one line, when they are not a PNG's.
bool read_png_size(std::FILE* file, int& width, int& height,
                   std::string& reason);

}  // namespace mappage
