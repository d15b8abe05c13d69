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

namespace {

// What a file of this mode is, in a few words, for a reason.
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

// What lies at `path` itself (a link not followed).
std::string kind_at(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return std::strerror(errno);
  return kind_of(st.st_mode);
}

}  // namespace

int open_own_file(const std::string& path, int flags, std::string& reason) {
  const int safe = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::open(path.c_str(), flags | safe | O_NOFOLLOW, 0666);
  if (fd < 0 && errno == ELOOP) {
    struct stat link;
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        link.st_uid == ::geteuid())
      fd = ::open(path.c_str(), flags | safe, 0666);
    else
      errno = ELOOP;
  }
  if (fd < 0) {
    int error = errno;
    // A FIFO without a reader refuses a writer with ENXIO, and the system
    // may refuse another user's link in a sticky directory with EACCES:
    // say what is there.
    struct stat there;
    bool planted = ::lstat(path.c_str(), &there) == 0 &&
                   (S_ISFIFO(there.st_mode) ||
                    (S_ISLNK(there.st_mode) && there.st_uid != ::geteuid()));
    reason = error == ELOOP || planted ? kind_at(path) : std::strerror(error);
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
