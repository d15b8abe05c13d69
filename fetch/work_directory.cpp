#include "fetch/work_directory.h"

#include <utility>

namespace tilegrab {

WorkDirectory::WorkDirectory(std::string maps_dir, Directories& directories)
    : maps_dir_(std::move(maps_dir)), directories_(directories) {}

WorkDirectory::~WorkDirectory() {
  if (!path_.empty()) directories_.remove_private_directory(path_);
}

bool WorkDirectory::ready(std::string& reason) {
  if (!path_.empty() && directories_.directory_stamp(path_)) return true;
  std::optional<std::string> made = directories_.make_private_directory(
      maps_dir_ + kWorkDirectoryPrefix, reason);
  if (!made) {
    reason = "no working directory could be made in " + maps_dir_ + " (" +
             reason + ")";
    return false;
  }
  path_ = *made + "/";
  return true;
}

void WorkDirectory::remove_leftovers(const std::string& maps_dir,
                                     Directories& directories) {
  for (const std::string& name : directories.directory_names(maps_dir))
    if (name.starts_with(kWorkDirectoryPrefix))
      directories.remove_private_directory(maps_dir + name);
}

}  // namespace tilegrab
