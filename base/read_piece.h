// A file read piece by piece through whatever opened it: what the readers
// of track and polygon files are handed, so that each program keeps its
// own way of opening and reading files, and its own words for a file it
// cannot read.
#pragma once

#include <cstddef>
#include <functional>

namespace tilegrab {

// Reads up to `size` bytes into `buffer`: how many it read, 0 at the end
// of the file, less than 0 when reading failed.
using ReadPiece = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

}  // namespace tilegrab
