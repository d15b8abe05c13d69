// The maps directory belongs to one run at a time: two runs on it would
// take each other's page file and converted images.  A run holds an
// exclusive lock on the directory itself, through the descriptor it works
// through, and on a lock file in it, for its whole length; the system
// drops both with the process, so a run that was killed never blocks the
// next one.  Nothing planted at a name in the directory switches the lock
// off: the directory's own lock does not go through a name.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/console.h"
#include "base/directories.h"
#include "base/open_directory.h"

namespace tilegrab {

// The lock file's name within the maps directory.  It stays there after
// the run: removing it would let a third run lock a new file while a
// second still holds the old one.  Runs of earlier versions lock only it.
inline constexpr char kLockFileName[] = ".tilegrab.lock";

// Locks `maps`, which `maps_dir` names.  When another run holds it, says
// so on standard error and ends the run with
// ExitStatus::kMapsDirectoryInUse; a link at the lock file's name ends it
// so too.  When the lock file cannot be locked (something else at its
// name), warns and holds the directory's own lock; when neither can be
// locked (a file system without locks, say), warns on standard error and
// returns nullptr: the run goes on as it would have without the lock.
std::unique_ptr<HeldLock> hold_maps_directory(const std::string& maps_dir,
                                              OpenDirectory& maps,
                                              Directories& directories,
                                              Console& console);

// The lock of a run on the maps directory it holds open.  Everything the
// run writes goes into that directory, whatever its path names later; a
// path that names another directory during the run (the directory moved
// or removed and another put in its place, by another program or user)
// ends the run, so that its tiles never go where the user does not look.
class MapsLock {
 public:
  // Locks `maps` as hold_maps_directory() does.
  MapsLock(std::string maps_dir, OpenDirectory& maps, Directories& directories,
           Console& console);

  // True while this run holds a lock on its maps directory.
  bool held() const { return lock_ != nullptr; }

  // Before each tile and each PNG moved into place: when the path names
  // another directory than the one held, says so on standard error and
  // ends the run with kMapsDirectoryInUse.  A path that names nothing is
  // left to the writes to find.
  void confirm();

 private:
  std::string maps_dir_;
  Directories& directories_;
  Console& console_;
  std::unique_ptr<HeldLock> lock_;
  // The device and inode of the directory that was locked.
  std::optional<FileStamp> locked_;
};

}  // namespace tilegrab
