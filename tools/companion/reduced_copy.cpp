/*
 * Works out a reduced copy's side and name, and compares its modification time with its tile's.
 */
#include "tools/companion/reduced_copy.h"

#include <sys/stat.h>

namespace tilegrab {

// A side of 1332 gives 1339 / 8 = 167, so the partial last step is kept.
int reduced_side(int side) { return (side + kReduction - 1) / kReduction; }

std::string reduced_name(const std::string& name) {
  return std::string(kReducedFolder) + "/" + name;
}

bool is_fresh_copy(std::FILE* tile, const std::string& copy) {
  struct stat png {};
  struct stat kept {};
  return ::fstat(::fileno(tile), &png) == 0 &&
         ::stat(copy.c_str(), &kept) == 0 && S_ISREG(kept.st_mode) &&
         png.st_mtim.tv_sec == kept.st_mtim.tv_sec &&
         png.st_mtim.tv_nsec == kept.st_mtim.tv_nsec;
}

}  // namespace tilegrab
