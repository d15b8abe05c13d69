// Files by their paths: appended to, read, stamped, renamed, removed.
// Files that tilegrab writes at names of its own are opened without
// following a symbolic link that another user made, and never when
// something other than a regular file is there (a FIFO, a device): in a
// directory that others may write to, such names may have been planted.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_stamp.h"

namespace tilegrab {

// A file appended to by its path.  Every append reaches the file that the
// path names at that moment (created when missing), in one write.
class AppendFile {
 public:
  virtual ~AppendFile() = default;
  // Returns false when the bytes could not all be written, the file's
  // directory gone included.
  virtual bool append(std::string_view bytes) = 0;
};

// A file read from its start, piece after piece, so that a large one is
// never held whole.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  // Reads the next bytes into `buffer`, at most `size` (more than 0): how
  // many, 0 at the end of the file, -1 when the file cannot be read (a
  // directory, say).  A stop the user asks for while it waits ends the
  // run (end_if_stopped).
  virtual std::ptrdiff_t read(char* buffer, std::size_t size) = 0;
};

class Files {
 public:
  virtual ~Files() = default;

  // Opens (creating when missing) a file for appending; nullptr when it
  // cannot be.
  virtual std::unique_ptr<AppendFile> open_append(const std::string& path) = 0;
  // Why open_append(path) fails now, in the system's words ("Not a
  // directory", "Permission denied", "No space left on device"); empty
  // when it does not.
  virtual std::string append_failure(const std::string& path) = 0;
  // Opens a file for reading; nullptr when it cannot be.  A stop asked for
  // while the opening waits (a FIFO without a writer) ends the run.
  virtual std::unique_ptr<ReadFile> open_read(const std::string& path) = 0;
  // Reads at most `limit` bytes from the start of a file; nullopt when it
  // cannot be opened.
  virtual std::optional<std::string> read_prefix(const std::string& path,
                                                 std::size_t limit) = 0;
  virtual void remove_file(const std::string& path) = 0;
  // True when a regular file exists at `path`.
  virtual bool is_file(const std::string& path) = 0;
  // The stamp of the regular file at `path`; nullopt when there is none.
  virtual std::optional<FileStamp> file_stamp(const std::string& path) = 0;
  // Renames a file, replacing whatever `to` names (a link itself, never
  // what it points to); false when that fails, with why in `reason` (the
  // system's words, or "a file of another user is in the way" when a
  // sticky directory keeps another user's name at `to`).
  virtual bool rename_file(const std::string& from, const std::string& to,
                           std::string& reason) = 0;
};

}  // namespace tilegrab
