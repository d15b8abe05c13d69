// The run's private working directory inside the maps directory.  Every
// download and conversion happens in it, and only a finished PNG is
// renamed into the maps directory.  Made by the run with mode 0700 under
// a name nobody had before and then held open, it holds nothing that
// another user could have planted, so that wget and gif2png never write
// through a link or into a FIFO that someone put at a tile's name; a
// rename replaces whatever is at the PNG's name instead of writing
// through it.  The programs run in it, entered by its descriptor, and get
// names without a directory: a path renamed aside and replaced by a link
// redirects nothing.
#pragma once

#include <memory>
#include <string>

#include "base/directories.h"
#include "base/open_directory.h"

namespace tilegrab {

// Its name within the maps directory begins with this.
inline constexpr char kWorkDirectoryPrefix[] = ".tilegrab-work-";

class WorkDirectory {
 public:
  // Within `maps`, the maps directory held open, which `maps_dir` names
  // in messages.
  WorkDirectory(std::string maps_dir, OpenDirectory& maps,
                Directories& directories);
  // Removes it with whatever it still holds.
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  // Before each tile: true when the directory is there (wherever another
  // user may have moved it), made now when it is not yet or has been
  // removed; false with why in `reason` when it cannot be made.
  bool ready(std::string& reason);

  // Its path as messages name it, ending with "/"; empty before ready()
  // made it.  The text changes when the directory is made anew.
  const std::string& path() const { return path_; }

  // The directory itself; only after ready() said true.
  OpenDirectory& directory() { return *dir_; }

  // Removes the working directories that runs of this user left in
  // `maps` (a run killed at once leaves its own).  Only while holding
  // the maps directory's lock: no other run is using one then.
  static void remove_leftovers(OpenDirectory& maps, Directories& directories);

 private:
  // Removes the files in it by its descriptor, and its name when that
  // still is this directory.
  void remove();

  std::string maps_dir_;
  OpenDirectory& maps_;
  Directories& directories_;
  std::unique_ptr<OpenDirectory> dir_;
  std::string name_;
  std::string path_;
};

}  // namespace tilegrab
