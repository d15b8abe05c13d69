// What the POSIX parts share among themselves; nothing outside base/posix_*
// includes this.
#pragma once

#include <sys/types.h>

#include <string>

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

}  // namespace tilegrab::posix
