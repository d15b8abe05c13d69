// The map index: maps.txt in the maps directory, one FRITZ line per
// converted tile, only ever appended to.
#pragma once

#include <memory>
#include <string>

#include "base/console.h"
#include "base/directories.h"
#include "base/files.h"
#include "geo/index_line.h"

namespace tilegrab {

class MapIndex {
 public:
  // Opens maps_dir + kIndexFileName for appending, creating the maps
  // directory (one level, mode 0777 under the umask) when the first attempt
  // fails.  Prints "can't open mapfile: ..." and ends the run with
  // ExitStatus::kMapIndexUnusable when it still cannot be opened.
  static std::unique_ptr<MapIndex> open(const std::string& maps_dir,
                                        Files& files, Directories& directories,
                                        Console& console);

  explicit MapIndex(std::unique_ptr<AppendFile> file);

  // Appends one index line (format_index_line's, with its CR LF) in a
  // single write, so that the file holds only whole lines whenever the
  // run ends; false when the write failed or the index is closed.
  bool append_line(const std::string& line);

  // Closes the file; later appends fail.
  void close();

 private:
  std::unique_ptr<AppendFile> file_;
};

// What the index says of the tile `tile_name` (without ".png") of a run
// at `actual_scale` whose images are `image_width` x `image_height`
// pixels (whole pixels: any fraction is cut off).
IndexEntry tile_index_entry(const std::string& tile_name, int actual_scale,
                            double image_width, double image_height, double lat,
                            double lon);

}  // namespace tilegrab
