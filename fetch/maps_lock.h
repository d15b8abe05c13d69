// The maps directory belongs to one run at a time: two runs on it would
// take each other's page file and converted images.  A run holds an
// exclusive lock on a file in it for its whole length; the system drops
// the lock with the process, so a run that was killed never blocks the
// next one.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/console.h"
#include "base/directories.h"

namespace tilegrab {

// The lock file's name within the maps directory.  It stays there after
// the run: removing it would let a third run lock a new file while a
// second still holds the old one.
inline constexpr char kLockFileName[] = ".tilegrab.lock";

// Locks maps_dir + kLockFileName, which must exist by now.  When another
// run holds it, says so on standard error and ends the run with
// ExitStatus::kMapsDirectoryInUse.  When it cannot be locked at all (a file
// system without locks, say), warns on standard error and returns nullptr: the
// run goes on as it would have without the lock.
std::unique_ptr<HeldLock> hold_maps_directory(const std::string& maps_dir,
                                              Directories& directories,
                                              Console& console);

// The lock of a run, following its maps directory: one removed and made
// anew during the run (by another program, or a second run that then
// locked the new one) is another directory, which the old lock does not
// hold.
class MapsLock {
 public:
  // Locks the maps directory as hold_maps_directory() does.
  MapsLock(std::string maps_dir, Directories& directories, Console& console);

  // True while this run holds a lock on its maps directory.
  bool held() const { return lock_ != nullptr; }

  // Before each index line: when the maps directory is no longer the one
  // locked, locks the one there now, or ends the run with
  // kMapsDirectoryInUse when another run holds it.  A directory that is
  // gone is left to the index line to find.
  void confirm();

 private:
  void take();

  std::string maps_dir_;
  Directories& directories_;
  Console& console_;
  std::unique_ptr<HeldLock> lock_;
  // The device and inode of the directory that was locked.
  std::optional<FileStamp> locked_;
};

}  // namespace tilegrab
