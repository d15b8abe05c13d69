/*
 * Makes the run's private working directory on demand and removes it at the end. ready() stores
 * the path that the destructor later clears away, and makes a new directory once the old one's
 * stamp can no longer be had.
 */
#include "fetch/work_directory.h"

#include <utility>

namespace tilegrab {

WorkDirectory::WorkDirectory(std::string maps_dir, World& world)
    : maps_dir_(std::move(maps_dir)), world_(world) {}

WorkDirectory::~WorkDirectory() {
  if (!path_.empty()) world_.remove_private_directory(path_);
}

bool WorkDirectory::ready(std::string& reason) {
  if (!path_.empty() && world_.directory_stamp(path_)) return true;
  std::optional<std::string> made =
      world_.make_private_directory(maps_dir_ + kWorkDirectoryPrefix, reason);
  if (!made) {
    reason = "no working directory could be made in " + maps_dir_ + " (" +
             reason + ")";
    // path_ keeps its former value, so the next call tries again.
    return false;
  }
  path_ = *made + "/";
  return true;
}

// Goes by the name's prefix alone, so a directory that ready() has already made would be picked
// too: call this first.
void WorkDirectory::remove_leftovers(const std::string& maps_dir,
                                     World& world) {
  for (const std::string& name : world.directory_names(maps_dir))
    if (name.starts_with(kWorkDirectoryPrefix))
      world.remove_private_directory(maps_dir + name);
}

}  // namespace tilegrab
