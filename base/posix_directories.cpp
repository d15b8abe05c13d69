#include "base/posix_directories.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/posix_calls.h"

namespace tilegrab {

namespace {

// flock belongs to the open file: the system drops it when the last
// descriptor closes, so also when the process dies.
class PosixHeldLock : public HeldLock {
 public:
  explicit PosixHeldLock(int fd) : fd_(fd) {}
  ~PosixHeldLock() override { ::close(fd_); }
  PosixHeldLock(const PosixHeldLock&) = delete;
  PosixHeldLock& operator=(const PosixHeldLock&) = delete;

 private:
  int fd_;
};

}  // namespace

bool PosixDirectories::make_directory(const std::string& path) {
  // 0777 under the umask; the bits are never forced.
  return ::mkdir(path.c_str(), 0777) == 0;
}

FileLock PosixDirectories::lock_file(const std::string& path) {
  // Close-on-exec: a program that outlived a killed run must not keep its
  // lock.  Non-blocking: something other than a file there (a FIFO) must
  // not hold the run up.
  std::string reason;
  int fd = posix::open_own_file(path, O_RDONLY | O_CREAT, reason);
  if (fd < 0) return {FileLock::kFailed, nullptr, reason};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    return {FileLock::kHeld, std::make_unique<PosixHeldLock>(fd), ""};
  int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return {FileLock::kTaken, nullptr, ""};
  return {FileLock::kFailed, nullptr, std::strerror(error)};
}

std::optional<FileStamp> PosixDirectories::directory_stamp(
    const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::nullopt;
  FileStamp stamp;
  stamp.device = static_cast<unsigned long long>(st.st_dev);
  stamp.inode = static_cast<unsigned long long>(st.st_ino);
  return stamp;
}

std::optional<std::string> PosixDirectories::make_private_directory(
    const std::string& path_prefix, std::string& reason) {
  std::string name = path_prefix + "XXXXXX";
  // mkdtemp makes it with mode 0700, under a name nobody had before.
  if (::mkdtemp(name.data()) == nullptr) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  return name;
}

void PosixDirectories::remove_private_directory(const std::string& path) {
  int fd = ::open(path.c_str(),
                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    ::close(fd);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return;
  }
  // Names within the directory itself, by its descriptor: nothing put in
  // the path's place meanwhile is touched.  What it holds is files only.
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
  ::rmdir(path.c_str());
}

std::vector<std::string> PosixDirectories::directory_names(
    const std::string& path) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return names;
  while (struct dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace tilegrab
