// What the POSIX parts share among themselves; nothing outside base/posix_*
// includes this.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/files.h"
#include "base/open_directory.h"

namespace tilegrab::posix {

// Sends a signal to a started program and to whatever it started: its
// process group, and the program itself in case the group is not made
// yet (a spawn that is a real fork, as under qemu-user).
void signal_program(pid_t pid, int signal_number);

// Seconds on CLOCK_MONOTONIC: the clock of the pause and of a program's
// deadline.
double monotonic_seconds();

// Opens a file at one of tilegrab's own names.  A symbolic link there is
// followed only when it belongs to this user (who could have written the
// file itself); anyone else's may have been planted to have the run write
// elsewhere.  Never blocks (a FIFO), and only a regular file is kept.
// The descriptor, or -1 with why in `reason`.
int open_own_file(const std::string& path, int flags, std::string& reason);
// The same for the file `name` within the directory open at `dir`.
int open_own_at(int dir, const std::string& name, int flags,
                std::string& reason);

// What a file of this mode is, in a few words ("a FIFO, not a regular
// file"), for a reason.
std::string kind_of(mode_t mode);

// The stamp of what `st` describes.
FileStamp stamp_of(const struct stat& st);

// The descriptor of a directory that PosixDirectories opened; -1 for any
// other (a fake's).
int descriptor_of(OpenDirectory& dir);

// A file appended to by its name within the directory open at `dir`
// (AT_FDCWD: a path), opened anew by open_own_at for every append, each
// append one write.
std::unique_ptr<AppendFile> append_file_at(int dir, std::string name);

// Reads at most `limit` bytes from the start of the open file `fd`, which
// it closes; nullopt when it cannot be read.
std::optional<std::string> read_prefix_of(int fd, std::size_t limit);

}  // namespace tilegrab::posix
