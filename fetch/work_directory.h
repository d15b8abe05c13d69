// The run's private working directory inside the maps directory.  Every
// download and conversion happens in it, and only a finished PNG is
// renamed into the maps directory.  Made by the run with mode 0700 under
// a name nobody had before, it holds nothing that another user could
// have planted, so that wget and gif2png never write through a link or
// into a FIFO that someone put at a tile's name; a rename replaces
// whatever is at the PNG's name instead of writing through it.
#pragma once

#include <string>

#include "base/directories.h"

namespace tilegrab {

// Its name within the maps directory begins with this.
inline constexpr char kWorkDirectoryPrefix[] = ".tilegrab-work-";

class WorkDirectory {
 public:
  WorkDirectory(std::string maps_dir, Directories& directories);
  // Removes it with whatever it still holds.
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  // Before each tile: true when the directory is there, made now when it
  // is not yet or has gone with a replaced maps directory; false with why
  // in `reason` when it cannot be made.
  bool ready(std::string& reason);

  // Its path, ending with "/"; empty before ready() made it.  The text
  // changes when the directory is made anew.
  const std::string& path() const { return path_; }

  // Removes the working directories that runs of this user left in
  // maps_dir (a run killed at once leaves its own).  Only while holding
  // the maps directory's lock: no other run is using one then.
  static void remove_leftovers(const std::string& maps_dir,
                               Directories& directories);

 private:
  std::string maps_dir_;
  Directories& directories_;
  std::string path_;
};

}  // namespace tilegrab
