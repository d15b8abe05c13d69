#include "tools/companion/pending_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "tools/companion/part_files.h"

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

bool fail_errno(std::string& error, int code) {
  error = std::strerror(code);
  return false;
}

bool unlink_if_there(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Brings a file from mkstemp's 0600 to what open() would have made.
bool set_usual_mode(int fd) {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return ::fchmod(fd, 0666 & ~mask) == 0;
}

// Makes a rename in the directory of `path` durable.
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

PendingFile::~PendingFile() {
  // Removed while still open, and so, for a part, still locked.
  if (!temp_.empty()) {
    SignalsHeld held;
    ::unlink(temp_.c_str());
    g_temporary.store(nullptr);
  }
  if (file_) std::fclose(file_);
}

bool PendingFile::open_beside(const std::string& path, std::string& error) {
  SignalsHeld held;
  std::string temp;
  int fd = make_part(path, temp);
  if (fd < 0) return fail_errno(error, errno);
  if (!set_usual_mode(fd)) {
    int code = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return fail_errno(error, code);
  }
  return adopt(fd, path, temp, error);
}

bool PendingFile::open_at(const std::string& path, const std::string& temporary,
                          std::string& error) {
  SignalsHeld held;
  // O_EXCL: a link planted under the temporary name is not followed.
  int fd = -1;
  if (unlink_if_there(temporary))
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                0666);
  if (fd < 0) return fail_errno(error, errno);
  return adopt(fd, path, temporary, error);
}

// Takes the new file's descriptor over (signals held by the caller).
bool PendingFile::adopt(int fd, const std::string& path,
                        const std::string& temporary, std::string& error) {
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    int code = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail_errno(error, code);
  }
  path_ = path;
  temp_ = temporary;
  file_ = file;
  g_temporary.store(temp_.c_str());
  return true;
}

bool PendingFile::write(std::span<const std::uint8_t> data,
                        std::string& error) {
  if (std::fwrite(data.data(), 1, data.size(), file_) == data.size())
    return true;
  return fail_errno(error, errno);
}

bool PendingFile::commit(Durable durable, std::string& error) {
  bool ok = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
  int saved = errno;
  SignalsHeld held;
  // Renamed or removed while still open, and so, for a part, still
  // locked: a later run's sweep never takes it away before its rename.
  const bool renamed = ok && ::rename(temp_.c_str(), path_.c_str()) == 0;
  if (ok && !renamed) {
    ok = false;
    saved = errno;
  }
  // The file is in place; until its directory is on disk, what it
  // replaces (the converter's GIF) stays.
  if (ok && durable == Durable::kContentsAndName && !sync_directory_of(path_)) {
    ok = false;
    saved = errno;
  }
  if (!renamed) ::unlink(temp_.c_str());
  g_temporary.store(nullptr);
  temp_.clear();
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  file_ = nullptr;
  return ok || fail_errno(error, saved);
}

void remove_pending_file_on_signals() {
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
