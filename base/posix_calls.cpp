#include "base/posix_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace tilegrab::posix {

void signal_program(pid_t pid, int signal_number) {
  kill(-pid, signal_number);
  kill(pid, signal_number);
}

double monotonic_seconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) / 1e9;
}

std::string kind_of(mode_t mode) {
  struct stat st {};
  st.st_mode = mode;
  if (S_ISLNK(st.st_mode)) return "a symbolic link of another user";
  if (S_ISFIFO(st.st_mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    return "a device, not a regular file";
  if (S_ISDIR(st.st_mode)) return "a directory, not a regular file";
  if (S_ISSOCK(st.st_mode)) return "a socket, not a regular file";
  return "not a regular file";
}

namespace {

// What lies at `name` in `dir` itself (a link not followed).
std::string kind_at(int dir, const std::string& name) {
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return std::strerror(errno);
  return kind_of(st.st_mode);
}

}  // namespace

int open_own_file(const std::string& path, int flags, std::string& reason) {
  return open_own_at(AT_FDCWD, path, flags, reason);
}

int open_own_at(int dir, const std::string& name, int flags,
                std::string& reason) {
  const int safe = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::openat(dir, name.c_str(), flags | safe | O_NOFOLLOW, 0666);
  if (fd < 0 && errno == ELOOP) {
    struct stat link;
    if (::fstatat(dir, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(link.st_mode) && link.st_uid == ::geteuid())
      fd = ::openat(dir, name.c_str(), flags | safe, 0666);
    else
      errno = ELOOP;
  }
  if (fd < 0) {
    int error = errno;
    // A FIFO without a reader refuses a writer with ENXIO, and the system
    // may refuse another user's link in a sticky directory with EACCES:
    // say what is there.
    struct stat there;
    bool planted =
        ::fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISFIFO(there.st_mode) ||
         (S_ISLNK(there.st_mode) && there.st_uid != ::geteuid()));
    reason =
        error == ELOOP || planted ? kind_at(dir, name) : std::strerror(error);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // What was opened, through a link of this user's too.
    reason = kind_of(st.st_mode);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace tilegrab::posix
