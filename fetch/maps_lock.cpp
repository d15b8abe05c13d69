#include "fetch/maps_lock.h"

#include <utility>

#include "base/run_end.h"

namespace tilegrab {

std::unique_ptr<HeldLock> hold_maps_directory(const std::string& maps_dir,
                                              Directories& directories,
                                              Console& console) {
  std::string path = maps_dir + kLockFileName;
  FileLock lock = directories.lock_file(path);
  switch (lock.result) {
    case FileLock::kHeld:
      return std::move(lock.lock);
    case FileLock::kTaken:
      console.print_error("tilegrab: " + maps_dir +
                          " is in use by another tilegrab run (it holds " +
                          path +
                          "); wait for that run to end or choose another maps "
                          "directory with -md.\n");
      end_run(ExitStatus::kMapsDirectoryInUse);
    case FileLock::kFailed:
      break;
  }
  console.print_error("tilegrab: can't lock " + path + " (" + lock.reason +
                      "); going on, but another run on " + maps_dir +
                      " at the same time would not be noticed.\n");
  return nullptr;
}

MapsLock::MapsLock(std::string maps_dir, Directories& directories,
                   Console& console)
    : maps_dir_(std::move(maps_dir)),
      directories_(directories),
      console_(console) {
  take();
}

void MapsLock::take() {
  // The directory first: one replaced between the two would be locked
  // under the old one's stamp, and the next look would lock it again.
  locked_ = directories_.directory_stamp(maps_dir_);
  lock_.reset();
  lock_ = hold_maps_directory(maps_dir_, directories_, console_);
}

void MapsLock::confirm() {
  std::optional<FileStamp> now = directories_.directory_stamp(maps_dir_);
  if (!now || (locked_ && now->device == locked_->device &&
               now->inode == locked_->inode))
    return;
  take();
}

}  // namespace tilegrab
