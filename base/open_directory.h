// A directory held open: its files are made, read, checked, renamed and
// removed by their names within it, never by a path from the root.  In a
// directory that another user can write to, a path may be redirected at
// any moment (the directory renamed aside and a link put in its place);
// the directory held open stays the one that was opened.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/file_stamp.h"
#include "base/files.h"

namespace tilegrab {

class OpenDirectory {
 public:
  virtual ~OpenDirectory() = default;

  // Opens (creating when missing) the file `name` for appending, as Files
  // opens one at a name of tilegrab's own (a link followed only when it is
  // this user's, no FIFO); each append opens it anew within this
  // directory.  nullptr with why in `reason` ("<what> is a FIFO, not a
  // regular file" naming `shown`, or the system's words) when it cannot be.
  virtual std::unique_ptr<AppendFile> open_append(const std::string& name,
                                                  const std::string& shown,
                                                  std::string& reason) = 0;
  // Reads at most `limit` bytes from the start of the regular file `name`,
  // opened as open_append opens it; nullopt when it cannot be opened.
  virtual std::optional<std::string> read_prefix(const std::string& name,
                                                 std::size_t limit) = 0;
  // The stamp of the regular file `name` (a link is not followed);
  // nullopt when there is none.
  virtual std::optional<FileStamp> file_stamp(const std::string& name) = 0;
  virtual void remove_file(const std::string& name) = 0;
  // Renames the file `name` to `to_name` within `to` (a directory held
  // open on the same file system), replacing whatever is there (a link
  // itself, never what it points to); false with why in `reason`, as
  // Files::rename_file says it.
  virtual bool move_file(const std::string& name, OpenDirectory& to,
                         const std::string& to_name, std::string& reason) = 0;
  // The device and inode of this directory; nullopt once it has been
  // removed (it has no name anywhere any more).
  virtual std::optional<FileStamp> stamp() = 0;
};

}  // namespace tilegrab
