// The map index: maps.txt in the maps directory, one FRITZ line per
// converted tile, only ever appended to.
#pragma once

#include <memory>
#include <string>

#include "base/console.h"
#include "base/directories.h"
#include "base/files.h"
#include "base/open_directory.h"
#include "geo/index_line.h"

namespace tilegrab {

class MapIndex {
 public:
  // Opens the maps directory (following its path as given; the only time
  // the run goes by that path), creating it (one level, mode 0777 under
  // the umask) when it cannot be opened, and kIndexFileName in it for
  // appending.  Prints "can't open mapfile: ..." and ends the run with
  // ExitStatus::kMapIndexUnusable when either cannot be opened.
  static std::unique_ptr<MapIndex> open(const std::string& maps_dir,
                                        Directories& directories,
                                        Console& console);

  // The index file `file` within `maps`, which it keeps open.
  MapIndex(std::unique_ptr<OpenDirectory> maps,
           std::unique_ptr<AppendFile> file);

  // The maps directory held open: every file of the run goes in there.
  OpenDirectory& directory() { return *maps_; }

  // Appends one index line (format_index_line's, with its CR LF) in a
  // single write, so that the file holds only whole lines whenever the
  // run ends; false when the write failed or the index is closed.
  bool append_line(const std::string& line);

  // Closes the file; later appends fail.
  void close();

 private:
  // Before the file: the file names itself within the directory.
  std::unique_ptr<OpenDirectory> maps_;
  std::unique_ptr<AppendFile> file_;
};

// What the index says of the tile `tile_name` (without ".png") of a run
// at `actual_scale` whose images are `image_width` x `image_height`
// pixels (whole pixels: any fraction is cut off).
IndexEntry tile_index_entry(const std::string& tile_name, int actual_scale,
                            double image_width, double image_height, double lat,
                            double lon);

}  // namespace tilegrab
