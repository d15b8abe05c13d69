#include "base/posix_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/posix_calls.h"
#include "base/run_end.h"

namespace tilegrab {

namespace {

int open_for_appending(const std::string& path, std::string& reason) {
  return posix::open_own_file(path, O_WRONLY | O_APPEND | O_CREAT, reason);
}

int open_for_appending_at(int dir, const std::string& name,
                          std::string& reason) {
  return posix::open_own_at(dir, name, O_WRONLY | O_APPEND | O_CREAT, reason);
}

// Opened anew by its path for every append: a file held open would keep
// taking lines after its directory was removed (and perhaps made again),
// and the run would report them written to a file no longer there.
class PosixAppendFile : public AppendFile {
 public:
  PosixAppendFile(int dir, std::string name)
      : dir_(dir), name_(std::move(name)) {}

  // Exactly one write, so that the file never holds part of a line; a
  // short write is as much a failure as none.
  bool append(std::string_view bytes) override {
    std::string reason;
    int fd = open_for_appending_at(dir_, name_, reason);
    if (fd < 0) return false;
    ssize_t n;
    do {
      n = ::write(fd, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    bool whole = n >= 0 && static_cast<std::size_t>(n) == bytes.size();
    if (!whole && n > 0) take_back(fd, n);
    // The write is done; close can only report what it already told.
    ::close(fd);
    return whole;
  }

 private:
  // A short write (a full disk, a file size limit) left the first part of
  // a line at the end; cut it off again, or the next line would be glued
  // to it.  False where that fails: there is nothing better to do then.
  static bool take_back(int fd, ssize_t written) {
    off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < written) return false;
    return ::ftruncate(fd, end - written) == 0;
  }

  int dir_;
  std::string name_;
};

// Blocking reads, as a FIFO or a pipe given for a file needs; a signal
// cuts a wait short (no SA_RESTART), and a stop then ends the run.
class PosixReadFile : public ReadFile {
 public:
  PosixReadFile(int fd, Console& console, StopSignal& stop)
      : fd_(fd), console_(console), stop_(stop) {}
  ~PosixReadFile() override { ::close(fd_); }
  PosixReadFile(const PosixReadFile&) = delete;
  PosixReadFile& operator=(const PosixReadFile&) = delete;

  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return n;
      if (errno != EINTR) return -1;
      end_if_stopped(console_, stop_);
    }
  }

 private:
  int fd_;
  Console& console_;
  StopSignal& stop_;
};

}  // namespace

namespace posix {

namespace {

long long nanoseconds(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

FileStamp stamp_of(const struct stat& st) {
  return FileStamp{static_cast<unsigned long long>(st.st_dev),
                   static_cast<unsigned long long>(st.st_ino),
                   static_cast<long long>(st.st_size), nanoseconds(st.st_mtim),
                   nanoseconds(st.st_ctim)};
}

std::unique_ptr<AppendFile> append_file_at(int dir, std::string name) {
  return std::make_unique<PosixAppendFile>(dir, std::move(name));
}

std::optional<std::string> read_prefix_of(int fd, std::size_t limit) {
  // The text grows with what is read, so that a generous limit costs
  // nothing for a small file.
  std::string data;
  char chunk[65536];
  while (data.size() < limit) {
    std::size_t want = std::min(sizeof chunk, limit - data.size());
    ssize_t n = ::read(fd, chunk, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Unreadable (a directory, say) counts as not opened.
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

}  // namespace posix

PosixFiles::PosixFiles(Console& console, StopSignal& stop)
    : console_(console), stop_(stop) {}

std::unique_ptr<AppendFile> PosixFiles::open_append(const std::string& path) {
  // Opened once now, to create the file and to learn whether it can be.
  std::string reason;
  int fd = open_for_appending(path, reason);
  if (fd < 0) return nullptr;
  ::close(fd);
  return posix::append_file_at(AT_FDCWD, path);
}

std::string PosixFiles::append_failure(const std::string& path) {
  std::string reason;
  int fd = open_for_appending(path, reason);
  if (fd < 0) {
    // What was planted there is named with its path.
    if (reason.starts_with("a ") || reason.starts_with("not "))
      return path + " is " + reason;
    return reason;
  }
  ::close(fd);
  return "";
}

std::unique_ptr<ReadFile> PosixFiles::open_read(const std::string& path) {
  // A FIFO without a writer holds the opening up until a signal comes.
  end_if_stopped(console_, stop_);
  for (;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) return std::make_unique<PosixReadFile>(fd, console_, stop_);
    if (errno != EINTR) return nullptr;
    end_if_stopped(console_, stop_);
  }
}

std::optional<std::string> PosixFiles::read_prefix(const std::string& path,
                                                   std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return posix::read_prefix_of(fd, limit);
}

void PosixFiles::remove_file(const std::string& path) {
  std::remove(path.c_str());
}

bool PosixFiles::is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<FileStamp> PosixFiles::file_stamp(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return posix::stamp_of(st);
}

bool PosixFiles::rename_file(const std::string& from, const std::string& to,
                             std::string& reason) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  const int error = errno;
  // In a sticky directory (/tmp, a group's shared one) only a name's owner
  // may replace it: the system says no more than "Operation not
  // permitted".
  struct stat there;
  if ((error == EPERM || error == EACCES) && ::lstat(to.c_str(), &there) == 0 &&
      there.st_uid != ::geteuid())
    reason = "a file of another user is in the way";
  else
    reason = std::strerror(error);
  return false;
}

}  // namespace tilegrab
