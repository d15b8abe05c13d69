#include "base/posix_directories.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "base/posix_calls.h"

namespace tilegrab {

namespace {

// Opened once; every file of the run is named within it.
class PosixOpenDirectory : public OpenDirectory {
 public:
  explicit PosixOpenDirectory(int fd) : fd_(fd) {}
  ~PosixOpenDirectory() override { ::close(fd_); }
  PosixOpenDirectory(const PosixOpenDirectory&) = delete;
  PosixOpenDirectory& operator=(const PosixOpenDirectory&) = delete;

  int descriptor() const { return fd_; }

  std::unique_ptr<AppendFile> open_append(const std::string& name,
                                          const std::string& shown,
                                          std::string& reason) override {
    int fd =
        posix::open_own_at(fd_, name, O_WRONLY | O_APPEND | O_CREAT, reason);
    if (fd < 0) {
      // What was planted there is named as the user knows it.
      if (reason.starts_with("a ") || reason.starts_with("not "))
        reason = shown + " is " + reason;
      return nullptr;
    }
    ::close(fd);
    return posix::append_file_at(fd_, name);
  }

  std::optional<std::string> read_prefix(const std::string& name,
                                         std::size_t limit) override {
    // As a file at a name of tilegrab's own: no FIFO, no link of another
    // user's.
    std::string reason;
    int fd = posix::open_own_at(fd_, name, O_RDONLY, reason);
    if (fd < 0) return std::nullopt;
    return posix::read_prefix_of(fd, limit);
  }

  std::optional<FileStamp> file_stamp(const std::string& name) override {
    struct stat st;
    if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      return std::nullopt;
    return posix::stamp_of(st);
  }

  void remove_file(const std::string& name) override {
    ::unlinkat(fd_, name.c_str(), 0);
  }

  bool move_file(const std::string& name, OpenDirectory& to,
                 const std::string& to_name, std::string& reason) override {
    const int to_fd = posix::descriptor_of(to);
    if (::renameat(fd_, name.c_str(), to_fd, to_name.c_str()) == 0) return true;
    const int error = errno;
    // In a sticky directory (/tmp, a group's shared one) only a name's
    // owner may replace it: the system says no more than "Operation not
    // permitted".
    struct stat there;
    if ((error == EPERM || error == EACCES) &&
        ::fstatat(to_fd, to_name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_uid != ::geteuid())
      reason = "a file of another user is in the way";
    else
      reason = std::strerror(error);
    return false;
  }

  std::optional<FileStamp> stamp() override {
    struct stat st;
    // A removed directory keeps its descriptor, but no link to it.
    if (::fstat(fd_, &st) != 0 || st.st_nlink == 0) return std::nullopt;
    FileStamp stamp;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    return stamp;
  }

 private:
  int fd_;
};

// flock belongs to the open file: the system drops it when the last
// descriptor closes, so also when the process dies.  Close-on-exec: a
// program that outlived a killed run must not keep the lock.
class PosixHeldLock : public HeldLock {
 public:
  PosixHeldLock(int directory, int file) : directory_(directory), file_(file) {}
  ~PosixHeldLock() override {
    if (directory_ >= 0) ::close(directory_);
    if (file_ >= 0) ::close(file_);
  }
  PosixHeldLock(const PosixHeldLock&) = delete;
  PosixHeldLock& operator=(const PosixHeldLock&) = delete;

 private:
  int directory_;
  int file_;
};

// Locks the open file `fd` for this process alone; 0, or the error.
int lock_exclusively(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

// Opens and locks the lock file in `dir` without following a link:
// its descriptor, or -1 with `error` (EWOULDBLOCK when taken, ELOOP for
// a link) and `reason`.
int lock_file_at(int dir, const std::string& name, int& error,
                 std::string& reason) {
  // Non-blocking: something other than a file there (a FIFO) must not
  // hold the run up.
  int fd = ::openat(
      dir, name.c_str(),
      O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
      0666);
  struct stat st;
  if (fd < 0) {
    error = errno;
    bool link = error == ELOOP ||
                (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(st.st_mode));
    if (link) error = ELOOP;
    reason = link ? "a symbolic link" : std::strerror(error);
    if (!link && error == ENXIO &&
        ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      reason = posix::kind_of(st.st_mode);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = EINVAL;
    reason = posix::kind_of(st.st_mode);
    ::close(fd);
    return -1;
  }
  error = lock_exclusively(fd);
  if (error == 0) return fd;
  reason = std::strerror(error);
  ::close(fd);
  return -1;
}

// Six characters of the name's end, as mkdtemp chooses them.
std::string random_suffix() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getentropy(bytes, sizeof bytes) != 0) {
    // Only the names' spread suffers; mkdirat still refuses one taken.
    static unsigned counter = 0;
    const auto seed = static_cast<unsigned>(::getpid()) * 7919U + ++counter;
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
  }
  std::string suffix;
  for (unsigned char byte : bytes)
    suffix += kLetters[byte % (sizeof kLetters - 1)];
  return suffix;
}

}  // namespace

int posix::descriptor_of(OpenDirectory& dir) {
  auto* open = dynamic_cast<PosixOpenDirectory*>(&dir);
  return open != nullptr ? open->descriptor() : -1;
}

bool PosixDirectories::make_directory(const std::string& path) {
  // 0777 under the umask; the bits are never forced.
  return ::mkdir(path.c_str(), 0777) == 0;
}

std::unique_ptr<OpenDirectory> PosixDirectories::open_directory(
    const std::string& path, std::string& reason) {
  int fd = ::open(path.c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<PosixOpenDirectory>(fd);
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

FileLock PosixDirectories::lock_directory(OpenDirectory& dir,
                                          const std::string& lock_name) {
  // The directory's own lock: nothing put at a name in it can take it
  // away.  The lock file beside it keeps runs of earlier versions out,
  // which lock only the file.
  const int dir_fd = posix::descriptor_of(dir);
  // An open file of its own, which the lock goes with: flock belongs to
  // the open file, not to the descriptor.
  int reopened = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (reopened < 0) return {FileLock::kFailed, nullptr, std::strerror(errno)};
  int dir_error = lock_exclusively(reopened);
  if (dir_error == EWOULDBLOCK) {
    ::close(reopened);
    return {FileLock::kTaken, nullptr, ""};
  }
  if (dir_error != 0) {
    ::close(reopened);
    reopened = -1;
  }
  int file_error = 0;
  std::string reason;
  int file = lock_file_at(dir_fd, lock_name, file_error, reason);
  if (file < 0 && (file_error == EWOULDBLOCK || file_error == ELOOP)) {
    if (reopened >= 0) ::close(reopened);
    if (file_error == ELOOP) return {FileLock::kPlanted, nullptr, reason};
    return {FileLock::kTaken, nullptr, ""};
  }
  if (reopened < 0 && file < 0) return {FileLock::kFailed, nullptr, reason};
  return {FileLock::kHeld, std::make_unique<PosixHeldLock>(reopened, file),
          reopened >= 0 ? reason : ""};
}

std::unique_ptr<OpenDirectory> PosixDirectories::make_private_directory(
    OpenDirectory& in, const std::string& prefix, std::string& name,
    std::string& reason) {
  const int in_fd = posix::descriptor_of(in);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = prefix + random_suffix();
    if (::mkdirat(in_fd, name.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      reason = std::strerror(errno);
      return nullptr;
    }
    // Opened by its name at once, and then only by its descriptor: it
    // must be the directory just made, this user's and closed to others.
    int fd = ::openat(in_fd, name.c_str(),
                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0)
      return std::make_unique<PosixOpenDirectory>(fd);
    if (fd >= 0) ::close(fd);
    reason = "the directory made was replaced before it could be opened";
    return nullptr;
  }
  reason = std::strerror(EEXIST);
  return nullptr;
}

void PosixDirectories::remove_private_directory(OpenDirectory& in,
                                                const std::string& name,
                                                std::optional<FileStamp> only) {
  const int in_fd = posix::descriptor_of(in);
  int fd =
      ::openat(in_fd, name.c_str(),
               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st;
  const bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
                    (st.st_mode & 0077) == 0;
  if (!ours ||
      (only && (only->device != static_cast<unsigned long long>(st.st_dev) ||
                only->inode != static_cast<unsigned long long>(st.st_ino)))) {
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
    std::string_view entry_name = entry->d_name;
    if (entry_name == "." || entry_name == "..") continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
  // AT_REMOVEDIR never follows a link, and only an empty directory goes.
  ::unlinkat(in_fd, name.c_str(), AT_REMOVEDIR);
}

std::vector<std::string> PosixDirectories::directory_names(OpenDirectory& dir) {
  std::vector<std::string> names;
  // A descriptor of its own to read with: readdir moves its offset.
  int fd = ::openat(posix::descriptor_of(dir), ".",
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    ::close(fd);
    return names;
  }
  while (struct dirent* entry = ::readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(stream);
  return names;
}

}  // namespace tilegrab
