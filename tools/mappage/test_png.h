// For the map page's tests: PNGs, the first bytes of one (all that the
// page reads of a tile) or a whole one of one colour.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/companion/files.h"
#include "tools/overview/png_writer.h"
#include "tools/overview/raster.h"

namespace tilegrab::testing {

inline std::string png_header(uint32_t width, uint32_t height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes += static_cast<char>((v >> shift) & 0xff);
  return bytes + std::string("\x08\x06\0\0\0", 5);
}

// A whole PNG of `width` x `height` pixels of `colour`; false when it
// cannot be written.
inline bool write_png(const std::string& path, int width, int height,
                      Rgb colour) {
  Canvas canvas(width, height, colour);
  File file(std::fopen(path.c_str(), "wb"));
  std::string error;
  return file && write_png(canvas, file.get(), error) &&
         std::fflush(file.get()) == 0;
}

}  // namespace tilegrab::testing
