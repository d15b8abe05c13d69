// Directories: the maps directory made and opened, its lock and its stamp,
// the run's private working directory and the leftovers of earlier runs,
// each within a directory held open.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_stamp.h"
#include "base/open_directory.h"

namespace tilegrab {

// An exclusive lock, held until this object goes, or with the
// process, whichever is first: a run that is killed leaves no lock behind.
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

// What an attempt to lock a directory gave.
struct FileLock {
  enum Result {
    kHeld,     // `lock` holds it
    kTaken,    // another process holds it
    kFailed,   // it could not be locked at all; `reason` says why
    kPlanted,  // a link is at the lock file's name; `reason` says what
  };
  Result result = kFailed;
  std::unique_ptr<HeldLock> lock;
  // kFailed, kPlanted: why; kHeld: why the lock file beside the
  // directory's own lock could not be locked (empty when it was).
  std::string reason;
};

class Directories {
 public:
  virtual ~Directories() = default;

  // Creates one directory level with mode 0777 under the umask.
  virtual bool make_directory(const std::string& path) = 0;
  // Opens the directory at `path`, through the links on the way as the
  // user gave it; nullptr with why in `reason`.
  virtual std::unique_ptr<OpenDirectory> open_directory(
      const std::string& path, std::string& reason) = 0;
  // The device and inode of the directory at `path` (its other fields
  // zero); nullopt when there is none.
  virtual std::optional<FileStamp> directory_stamp(const std::string& path) = 0;
  // Locks `dir` itself and the file `lock_name` in it (created when
  // missing, opened through `dir` without following a link) for this
  // process alone, without waiting for another holder.  A link at that
  // name is kPlanted; another process holding either lock kTaken.
  virtual FileLock lock_directory(OpenDirectory& dir,
                                  const std::string& lock_name) = 0;
  // Makes a new directory in `in` that only this user may enter (mode
  // 0700), named `prefix` followed by six characters of its own choice,
  // and opens it, checked to be the one made; its name goes to `name`.
  // nullptr with why in `reason`.
  virtual std::unique_ptr<OpenDirectory> make_private_directory(
      OpenDirectory& in, const std::string& prefix, std::string& name,
      std::string& reason) = 0;
  // Removes the directory `name` in `in` with the files in it when it is
  // a private directory of this user (and, with `only`, that very
  // directory); a link, a directory others may enter, or one of another
  // user is left alone.
  virtual void remove_private_directory(OpenDirectory& in,
                                        const std::string& name,
                                        std::optional<FileStamp> only) = 0;
  // The names in a directory, "." and ".." left out; empty when it cannot
  // be read.
  virtual std::vector<std::string> directory_names(OpenDirectory& dir) = 0;
};

}  // namespace tilegrab
