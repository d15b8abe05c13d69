/*
 * Makes the run's working directory on demand, keeps it open and removes it again. ready() is
 * called before each tile and either confirms the open directory or replaces it; the destructor
 * and ready() share remove().
 */
#include "fetch/work_directory.h"

#include <utility>

namespace tilegrab {

WorkDirectory::WorkDirectory(std::string maps_dir, OpenDirectory& maps,
                             Directories& directories)
    : maps_dir_(std::move(maps_dir)), maps_(maps), directories_(directories) {}

WorkDirectory::~WorkDirectory() { remove(); }

void WorkDirectory::remove() {
  // Nothing is open before the first ready() or after a removal, so calling this again does no
  // harm.
  if (!dir_) return;
  for (const std::string& name : directories_.directory_names(*dir_))
    dir_->remove_file(name);
  // Moved aside by someone else, it stays where they put it, empty; what
  // is at its name now is not the run's to remove.
  if (std::optional<FileStamp> self = dir_->stamp())
    directories_.remove_private_directory(maps_, name_, self);
  // Closed last, because listing, deleting and taking the stamp all need the open directory.
  dir_.reset();
}

bool WorkDirectory::ready(std::string& reason) {
  if (dir_ && dir_->stamp()) return true;
  // Clears out the old directory, if one was open, before its handle and name are overwritten.
  remove();
  std::string name;
  dir_ = directories_.make_private_directory(maps_, kWorkDirectoryPrefix, name,
                                             reason);
  if (!dir_) {
    // The old path would otherwise go on naming a directory that is gone.
    path_.clear();
    reason = "no working directory could be made in " + maps_dir_ + " (" +
             reason + ")";
    return false;
  }
  name_ = name;
  path_ = maps_dir_ + name + "/";
  return true;
}

void WorkDirectory::remove_leftovers(OpenDirectory& maps,
                                     Directories& directories) {
  for (const std::string& name : directories.directory_names(maps))
    if (name.starts_with(kWorkDirectoryPrefix))
      directories.remove_private_directory(maps, name, std::nullopt);
}

}  // namespace tilegrab
