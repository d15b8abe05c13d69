/*
 * Takes a run's lock and later checks that the directory's path still leads to what was locked.
 * The result of lock_directory() decides whether the run goes on locked, goes on unlocked after a
 * warning, or ends. MapsLock keeps the lock with the open directory's stamp, which confirm()
 * compares with a fresh one taken by path.
 */
#include "fetch/maps_lock.h"

#include <utility>

#include "base/run_end.h"

namespace tilegrab {

std::unique_ptr<HeldLock> hold_maps_directory(const std::string& maps_dir,
                                              OpenDirectory& maps,
                                              Directories& directories,
                                              Console& console) {
  std::string path = maps_dir + kLockFileName;
  FileLock lock = directories.lock_directory(maps, kLockFileName);
  // The two cases that call end_run() have no break: they rely on it not returning, or control
  // would run on into the next case.
  switch (lock.result) {
    case FileLock::kHeld:
      // A reason beside a held lock means that only the directory itself is locked, not the file
      // in it.
      if (!lock.reason.empty())
        console.print_error("tilegrab: can't lock " + path + " (" +
                            lock.reason + "); going on under the lock of " +
                            maps_dir +
                            " itself, which runs of earlier tilegrab versions "
                            "do not see.\n");
      return std::move(lock.lock);
    case FileLock::kTaken:
      console.print_error("tilegrab: " + maps_dir +
                          " is in use by another tilegrab run (it holds " +
                          path +
                          "); wait for that run to end or choose another maps "
                          "directory with -md.\n");
      end_run(ExitStatus::kMapsDirectoryInUse);
    case FileLock::kPlanted:
      // Followed, it would lock whatever file its owner chose, or none.
      console.print_error("tilegrab: " + path + " is " + lock.reason +
                          ", which may have been put there to switch the lock "
                          "off; remove it or choose another maps directory "
                          "with -md.\n");
      end_run(ExitStatus::kMapsDirectoryInUse);
    case FileLock::kFailed:
      break;
  }
  console.print_error("tilegrab: can't lock " + path + " (" + lock.reason +
                      "); going on, but another run on " + maps_dir +
                      " at the same time would not be noticed.\n");
  return nullptr;
}

// Members are initialised in the order the class declares them: maps_dir_ comes first, and the
// lock is taken with it because the parameter has been moved from by then.
MapsLock::MapsLock(std::string maps_dir, OpenDirectory& maps,
                   Directories& directories, Console& console)
    : maps_dir_(std::move(maps_dir)),
      directories_(directories),
      console_(console),
      lock_(hold_maps_directory(maps_dir_, maps, directories, console)),
      locked_(maps.stamp()) {}

void MapsLock::confirm() {
  std::optional<FileStamp> now = directories_.directory_stamp(maps_dir_);
  // An inode number is unique only within one device, so both must match. With either stamp
  // missing there is nothing to compare, and the run goes on.
  if (!now || !locked_ ||
      (now->device == locked_->device && now->inode == locked_->inode))
    return;
  console_.print_error("tilegrab: " + maps_dir_ +
                       " is no longer the directory this run started in (it "
                       "was moved or replaced during the run); ending here, "
                       "so that no tile goes elsewhere: run again with "
                       "--resume.\n");
  end_run(ExitStatus::kMapsDirectoryInUse);
}

}  // namespace tilegrab
