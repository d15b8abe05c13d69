// Directories: the maps directory made, its lock and its stamp, the run's
// private working directory and the leftovers of earlier runs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_stamp.h"

namespace tilegrab {

// An exclusive lock on a file, held until this object goes, or with the
// process, whichever is first: a run that is killed leaves no lock behind.
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

// What an attempt to lock a file gave.
struct FileLock {
  enum Result {
    kHeld,    // `lock` holds it
    kTaken,   // another process holds it
    kFailed,  // it could not be locked at all; `reason` says why
  };
  Result result = kFailed;
  std::unique_ptr<HeldLock> lock;
  std::string reason;
};

class Directories {
 public:
  virtual ~Directories() = default;

  // Creates one directory level with mode 0777 under the umask.
  virtual bool make_directory(const std::string& path) = 0;
  // Locks the file at `path` (created when missing) for this process
  // alone, without waiting for another holder.  The file is opened as
  // Files opens one at a name of tilegrab's own: no planted link or FIFO.
  virtual FileLock lock_file(const std::string& path) = 0;
  // The device and inode of the directory at `path` (its other fields
  // zero); nullopt when there is none.
  virtual std::optional<FileStamp> directory_stamp(const std::string& path) = 0;
  // Makes a new directory that only this user may enter (mode 0700),
  // `path_prefix` followed by six characters of its own choice; its path,
  // or nullopt with why in `reason`.
  virtual std::optional<std::string> make_private_directory(
      const std::string& path_prefix, std::string& reason) = 0;
  // Removes a directory of this user with the files in it; a link, or a
  // directory of another user, is left alone.
  virtual void remove_private_directory(const std::string& path) = 0;
  // The names in a directory, "." and ".." left out; empty when it cannot
  // be read.
  virtual std::vector<std::string> directory_names(const std::string& path) = 0;
};

}  // namespace tilegrab
