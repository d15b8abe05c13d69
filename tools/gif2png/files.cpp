#include "tools/gif2png/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tilegrab {
namespace {

// The temporary file being written, for the signal handler.
std::atomic<const char*> g_temporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void remove_temporary_and_die(int signal_number) {
  if (const char* path = g_temporary.load()) ::unlink(path);
  // SA_RESETHAND has put back the default action; the signal is blocked
  // until the handler returns, and then ends the program.
  ::raise(signal_number);
}

// Holds SIGINT, SIGTERM and SIGHUP back while the temporary file and its
// registration for the handler change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kCleanupSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

bool fail_errno(std::string* error) {
  *error = std::strerror(errno);
  return false;
}

bool write_all(int fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool unlink_if_there(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Makes a rename in the directory of `path` durable, so that a GIF
// deleted after it cannot outlive its PNG through a crash.
bool sync_directory_of(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

}  // namespace

std::string temporary_path_for(const std::string& path) {
  return path + ".gif2png-tmp";
}

bool remove_stale_temporary(const std::string& path, std::string* error) {
  if (unlink_if_there(temporary_path_for(path))) return true;
  return fail_errno(error);
}

FileRead read_file(const std::string& path, size_t most_bytes,
                   std::vector<uint8_t>* data, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail_errno(error);
    return FileRead::kFailed;
  }
  data->clear();
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<uint64_t>(st.st_size) > most_bytes) {
      ::close(fd);
      return FileRead::kTooLarge;
    }
    data->reserve(static_cast<size_t>(st.st_size));
  }
  uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int saved = errno;
      ::close(fd);
      errno = saved;
      fail_errno(error);
      return FileRead::kFailed;
    }
    if (n == 0) break;
    // A file that grows while it is read, or a device or pipe without
    // end, is cut off as soon as it passes the limit.
    if (static_cast<size_t>(n) > most_bytes - data->size()) {
      ::close(fd);
      return FileRead::kTooLarge;
    }
    data->insert(data->end(), buffer, buffer + n);
  }
  ::close(fd);
  return FileRead::kRead;
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) {
    SignalsHeld held;
    ::unlink(temp_.c_str());
    g_temporary.store(nullptr);
  }
}

bool PendingFile::open(const std::string& path, std::string* error) {
  path_ = path;
  SignalsHeld held;
  const std::string temp = temporary_path_for(path);
  // O_EXCL: a link planted under the temporary name is not followed.
  if (unlink_if_there(temp))
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) return fail_errno(error);
  temp_ = temp;
  g_temporary.store(temp_.c_str());
  return true;
}

bool PendingFile::write(std::span<const uint8_t> data, std::string* error) {
  return write_all(fd_, data) || fail_errno(error);
}

bool PendingFile::commit(std::string* error) {
  bool ok = ::fsync(fd_) == 0;
  int saved = errno;
  if (::close(fd_) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  fd_ = -1;
  SignalsHeld held;
  const bool renamed = ok && ::rename(temp_.c_str(), path_.c_str()) == 0;
  if (ok && !renamed) {
    ok = false;
    saved = errno;
  }
  // The PNG is in place; until its directory is on disk, the GIF stays.
  if (ok && !sync_directory_of(path_)) {
    ok = false;
    saved = errno;
  }
  if (!renamed) ::unlink(temp_.c_str());
  g_temporary.store(nullptr);
  temp_.clear();
  errno = saved;
  return ok || fail_errno(error);
}

bool replace_file(const std::string& path, std::span<const uint8_t> data,
                  std::string* error) {
  PendingFile file;
  return file.open(path, error) && file.write(data, error) &&
         file.commit(error);
}

void remove_temporary_file_on_signals() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = remove_temporary_and_die;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int s : kCleanupSignals) sigaddset(&action.sa_mask, s);
  for (int s : kCleanupSignals) {
    // A signal the caller ignores stays ignored, as for any program.
    struct sigaction old;
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
      continue;
    ::sigaction(s, &action, nullptr);
  }
}

}  // namespace tilegrab
