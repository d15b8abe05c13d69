// The map index: maps.txt in the maps directory, one FRITZ line per
// converted tile, only ever appended to.
#pragma once

#include <memory>
#include <string>

#include "base/world.h"

namespace tilegrab {

// The map index's name within the maps directory.
inline constexpr char kIndexFileName[] = "maps.txt";

class MapIndex {
 public:
  // Opens maps_dir + kIndexFileName for appending, creating the maps
  // directory (one level, mode 0777 under the umask) when the first attempt
  // fails.  Says why on standard error, prints "can't open mapfile: ..."
  // and ends the run with status 1
  // when it still cannot be opened.
  static std::unique_ptr<MapIndex> open(const std::string& maps_dir,
                                        World& world);

  explicit MapIndex(std::unique_ptr<AppendFile> file);

  // Appends one index line in a single write, so that the file holds only
  // whole lines whenever the run ends; false when the write failed or the
  // index is closed.
  bool append_line(const std::string& tile_name, int actual_scale,
                   double image_width, double image_height, double lat,
                   double lon);

  // Closes the file; later appends fail.
  void close();

 private:
  std::unique_ptr<AppendFile> file_;
};

// The index line itself, with its CR LF.
std::string index_line(const std::string& tile_name, int actual_scale,
                       double image_width, double image_height, double lat,
                       double lon);

}  // namespace tilegrab
