// For the map page's tests: the first bytes of a PNG, all that the page
// reads of one.

#pragma once

#include <cstdint>
#include <string>

namespace mappage::fixtures {

inline std::string png_header(uint32_t width, uint32_t height) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  bytes += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes += static_cast<char>((v >> shift) & 0xff);
  return bytes + std::string("\x08\x06\0\0\0", 5);
}

}  // namespace mappage::fixtures
