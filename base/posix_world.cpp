#include "base/posix_world.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/run_end.h"

extern char** environ;

namespace tilegrab {

namespace {

// Set by the handler; read between system calls.
volatile sig_atomic_t g_signal = 0;
// The program being waited for, so that the handler can end it at once.
volatile sig_atomic_t g_child = 0;

// Sends a signal to a started program and to whatever it started: its
// process group, and the program itself in case the group is not made
// yet (a spawn that is a real fork, as under qemu-user).
void signal_program(pid_t pid, int signal_number) {
  kill(-pid, signal_number);
  kill(pid, signal_number);
}

extern "C" void on_signal(int signal_number) {
  int saved_errno = errno;
  bool again = g_signal != 0;
  if (!again) g_signal = signal_number;
  pid_t child = static_cast<pid_t>(g_child);
  // A program that does not end on SIGTERM ends on the next signal.
  if (child > 0) signal_program(child, again ? SIGKILL : SIGTERM);
  errno = saved_errno;
}

// A program that ended wakes the wait for it (see wait_within); the
// handler itself has nothing to do.
extern "C" void on_child_ended(int) {}

// No SA_RESTART: waitpid and nanosleep return early with EINTR.
void catch_signal(int signal_number, struct sigaction* old) {
  sigaction(signal_number, nullptr, old);
  if (old->sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

// Exec failures of this one program are ordinary failed commands, as a
// shell's 127 would be; anything else means no process could be made.
bool is_exec_failure(int error) {
  switch (error) {
    case ENOENT:
    case EACCES:
    case ENOEXEC:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case E2BIG:
    case EISDIR:
    case ETXTBSY:
    case EPERM:
    case EINVAL:
      return true;
    default:
      return false;
  }
}

// Where posix_spawnp cannot report a failed exec back (its child is a real
// fork under qemu-user, for one), the child exits with 127, as a shell does
// for a program it cannot find.
constexpr int kExecFailed = 127;

CommandStatus judge(int wait_status) {
  if (WIFEXITED(wait_status)) {
    int status = WEXITSTATUS(wait_status);
    if (status == kExecFailed) return {CommandStatus::kNotFound, status};
    return {CommandStatus::kFinished, status};
  }
  if (WIFSIGNALED(wait_status))
    return {CommandStatus::kFinished, 128 + WTERMSIG(wait_status)};
  return {CommandStatus::kFinished, -1};
}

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

// Opens a file at one of tilegrab's own names.  A symbolic link there is
// followed only when it belongs to this user (who could have written the
// file itself); anyone else's may have been planted to have the run write
// elsewhere.  Never blocks (a FIFO), and only a regular file is kept.
// The descriptor, or -1 with why in `reason`.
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

int open_for_appending(const std::string& path, std::string& reason) {
  return open_own_file(path, O_WRONLY | O_APPEND | O_CREAT, reason);
}

// Opened anew by its path for every append: a file held open would keep
// taking lines after its directory was removed (and perhaps made again),
// and the run would report them written to a file no longer there.
class PosixAppendFile : public AppendFile {
 public:
  explicit PosixAppendFile(std::string path) : path_(std::move(path)) {}

  // Exactly one write, so that the file never holds part of a line; a
  // short write is as much a failure as none.
  bool append(std::string_view bytes) override {
    std::string reason;
    int fd = open_for_appending(path_, reason);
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

  std::string path_;
};

// Blocking reads, as a FIFO or a pipe given for a file needs; a signal
// cuts a wait short (no SA_RESTART), and a stop then ends the run.
class PosixReadFile : public ReadFile {
 public:
  PosixReadFile(int fd, World& world) : fd_(fd), world_(world) {}
  ~PosixReadFile() override { ::close(fd_); }
  PosixReadFile(const PosixReadFile&) = delete;
  PosixReadFile& operator=(const PosixReadFile&) = delete;

  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return n;
      if (errno != EINTR) return -1;
      end_if_stopped(world_);
    }
  }

 private:
  int fd_;
  World& world_;
};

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

// Standard error is unbuffered: each write reaches the terminal at once.
void write_error(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// Back to the start of the line, and clear it to its end.
constexpr std::string_view kClearLine = "\r\033[K";

long long nanoseconds(const struct timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

PosixWorld::PosixWorld() {
  g_signal = 0;
  g_child = 0;
  // Children are waited for one by one; an inherited SIG_IGN would have
  // them reaped before their status could be read.  Caught (rather than
  // left at its default, which is never delivered), SIGCHLD ends the
  // wait for a program the moment it ends; SA_RESTART keeps it from
  // cutting short anything else.
  struct sigaction child {};
  child.sa_handler = on_child_ended;
  sigemptyset(&child.sa_mask);
  child.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &child, &old_chld_);
  catch_signal(SIGINT, &old_int_);
  catch_signal(SIGTERM, &old_term_);
  // A closed terminal ends the run as SIGTERM does, cleanup included.
  catch_signal(SIGHUP, &old_hup_);
  // A file size limit (ulimit -f) would kill the run without a word at the
  // write that crosses it; ignored, that write fails with EFBIG and is
  // reported as a full disk is.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &old_xfsz_);
}

PosixWorld::~PosixWorld() {
  clear_status();
  flush();
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  sigaction(SIGHUP, &old_hup_, nullptr);
  sigaction(SIGXFSZ, &old_xfsz_, nullptr);
  sigaction(SIGCHLD, &old_chld_, nullptr);
}

void PosixWorld::print(std::string_view text) {
  clear_status();
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void PosixWorld::flush() { std::fflush(stdout); }

void PosixWorld::print_error(std::string_view text) {
  clear_status();
  flush();
  write_error(text);
}

bool PosixWorld::error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

int PosixWorld::error_columns() {
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void PosixWorld::show_status(std::string_view line) {
  if (line.empty()) {
    clear_status();
    return;
  }
  // Whatever standard output still holds belongs before the line.
  flush();
  write_error(kClearLine);
  write_error(line);
  status_shown_ = true;
}

void PosixWorld::clear_status() {
  if (!status_shown_) return;
  write_error(kClearLine);
  status_shown_ = false;
}

double PosixWorld::clock_seconds() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) +
         static_cast<double>(now.tv_nsec) / 1e9;
}

int PosixWorld::stop_requested() { return g_signal; }

void PosixWorld::end_if_interrupted() { end_if_stopped(*this); }

CommandStatus PosixWorld::run_program(const std::vector<std::string>& argv,
                                      const ProgramLimits& limits) {
  end_if_interrupted();
  if (argv.empty()) return {CommandStatus::kNotFound, kExecFailed};
  // The program's output must follow ours, not overtake it.
  flush();
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // Looked up once, as a shell hashes a command: wget and gif2png start
  // hundreds of times a run, and each search tries every directory of
  // PATH before theirs.
  const std::string path = program_path(argv[0]);
  int rc = path.empty() ? ENOENT : spawn(pid, path, args.data());
  if (rc != 0) {
    if (is_exec_failure(rc)) return {CommandStatus::kNotFound, kExecFailed};
    return {CommandStatus::kCouldNotStart, -1};
  }
  g_child = pid;
  // A signal that came before g_child was set found no child to end.
  if (g_signal != 0) signal_program(pid, SIGTERM);
  CommandStatus status = wait_within(pid, limits);
  g_child = 0;
  end_if_interrupted();
  return status;
}

namespace {

// How long a program that was asked to end (SIGTERM) has before SIGKILL.
constexpr double kGraceSeconds = 2.0;
// The longest nap between two looks at the program's time and output
// (its end wakes the nap at once); the first looks come sooner.
constexpr long kLongestNapNs = 20000000;

// The size of the file at `path`; -1 when there is none.
long long size_of(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

// Sleeps up to `nanoseconds_to_sleep` with `mask` as the signal mask, so
// that a signal it lets through (SIGCHLD among them) ends the nap at
// once, even one that came before the nap began and was held back.
void nap(long nanoseconds_to_sleep, const sigset_t& mask) {
  struct timespec want {};
  want.tv_nsec = nanoseconds_to_sleep;
  // A signal cuts it short; the caller looks again anyway.
  ppoll(nullptr, 0, &want, &mask);
}

// SIGCHLD held back from here until the end of the scope: one that comes
// between a look at the program and the nap that follows waits for the
// nap, which it then ends, instead of being lost before it.
class ChildSignalHeld {
 public:
  ChildSignalHeld() {
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    sigprocmask(SIG_BLOCK, &child, &before_);
    during_naps_ = before_;
    sigdelset(&during_naps_, SIGCHLD);
  }
  ~ChildSignalHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  ChildSignalHeld(const ChildSignalHeld&) = delete;
  ChildSignalHeld& operator=(const ChildSignalHeld&) = delete;

  // The mask to nap with.
  const sigset_t& during_naps() const { return during_naps_; }

 private:
  sigset_t before_;
  sigset_t during_naps_;
};

}  // namespace

CommandStatus PosixWorld::wait_within(pid_t pid, const ProgramLimits& limits) {
  CommandStatus::Outcome ended_by = CommandStatus::kFinished;
  double kill_at = 0.0;  // when SIGKILL follows a SIGTERM of ours; 0: none
  long nap_ns = 1000000;
  const ChildSignalHeld held;
  for (;;) {
    int wait_status = 0;
    pid_t waited = waitpid(pid, &wait_status, WNOHANG);
    if (waited == pid) {
      CommandStatus status = judge(wait_status);
      if (ended_by != CommandStatus::kFinished) status.outcome = ended_by;
      return status;
    }
    if (waited < 0 && errno != EINTR) return {CommandStatus::kFinished, -1};
    double now = clock_seconds();
    if (kill_at == 0.0) {
      if (limits.deadline > 0.0 && now >= limits.deadline)
        ended_by = CommandStatus::kTimedOut;
      else if (!limits.watched_path.empty() &&
               size_of(limits.watched_path) > limits.watched_limit)
        ended_by = CommandStatus::kTooLarge;
      // A stop asked for: the handler has sent SIGTERM already.
      if (ended_by != CommandStatus::kFinished || g_signal != 0) {
        if (ended_by != CommandStatus::kFinished) signal_program(pid, SIGTERM);
        kill_at = now + kGraceSeconds;
      }
    } else if (now >= kill_at) {
      signal_program(pid, SIGKILL);
      kill_at = now + kGraceSeconds;
    }
    nap(nap_ns, held.during_naps());
    nap_ns = std::min(nap_ns * 2, kLongestNapNs);
  }
}

namespace {

bool is_executable_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string path_variable() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "/bin:/usr/bin";
}

// Where the program `name` is, as posix_spawnp searches: a name with a '/'
// as it stands, else PATH's directories in order (an empty one the
// working directory).  Empty when it is nowhere.
std::string locate_program(const std::string& name, const std::string& dirs) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos)
    return is_executable_file(name) ? name : std::string();
  std::size_t from = 0;
  for (;;) {
    std::size_t colon = dirs.find(':', from);
    std::string dir = dirs.substr(
        from, colon == std::string::npos ? std::string::npos : colon - from);
    std::string path = (dir.empty() ? "." : dir) + "/" + name;
    if (is_executable_file(path)) return path;
    if (colon == std::string::npos) return {};
    from = colon + 1;
  }
}

}  // namespace

bool PosixWorld::find_program(const std::string& name) {
  return !locate_program(name, path_variable()).empty();
}

std::string PosixWorld::program_path(const std::string& name) {
  const std::string dirs = path_variable();
  FoundProgram& found = found_programs_[name];
  // Looked for again when PATH has changed or the program is gone (a
  // failed exec cannot always be told from the program's own status 127:
  // under qemu-user a spawn is a real fork).
  if (found.dirs != dirs || !is_executable_file(found.path))
    found = {locate_program(name, dirs), dirs};
  return found.path;
}

int PosixWorld::spawn(pid_t& pid, const std::string& path, char* const* argv) {
  // The programs get SIGXFSZ as tilegrab was given it, not ignored as
  // tilegrab ignores it for itself; a spawned program inherits ignored
  // signals.  (Caught signals are reset by the exec anyway.)
  posix_spawnattr_t attributes;
  int rc = posix_spawnattr_init(&attributes);
  if (rc != 0) return rc;
  sigset_t restore;
  sigemptyset(&restore);
  if (old_xfsz_.sa_handler != SIG_IGN) sigaddset(&restore, SIGXFSZ);
  rc = posix_spawnattr_setsigdefault(&attributes, &restore);
  // A process group of its own: a closed terminal's SIGHUP, or a Ctrl-C,
  // reaches tilegrab alone, which then ends the program and all it
  // started (wget, on a SIGHUP, would go on in the background).
  if (rc == 0) rc = posix_spawnattr_setpgroup(&attributes, 0);
  if (rc == 0)
    rc = posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  if (rc == 0)
    rc = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return rc;
}

void PosixWorld::sleep_seconds(double seconds) {
  flush();
  struct timespec want {};
  if (seconds > 0) {
    // Rounded up to the next nanosecond: never less than asked.
    double whole = std::floor(seconds);
    want.tv_sec = static_cast<time_t>(whole);
    want.tv_nsec = std::min(
        static_cast<long>(std::ceil((seconds - whole) * 1e9)), 999999999L);
  }
  end_if_interrupted();
  struct timespec left {};
  while (nanosleep(&want, &left) != 0 && errno == EINTR) {
    end_if_interrupted();
    want = left;
  }
  end_if_interrupted();
}

std::unique_ptr<AppendFile> PosixWorld::open_append(const std::string& path) {
  // Opened once now, to create the file and to learn whether it can be.
  std::string reason;
  int fd = open_for_appending(path, reason);
  if (fd < 0) return nullptr;
  ::close(fd);
  return std::make_unique<PosixAppendFile>(path);
}

std::string PosixWorld::append_failure(const std::string& path) {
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

bool PosixWorld::make_directory(const std::string& path) {
  // 0777 under the umask; the bits are never forced.
  return ::mkdir(path.c_str(), 0777) == 0;
}

std::unique_ptr<ReadFile> PosixWorld::open_read(const std::string& path) {
  // A FIFO without a writer holds the opening up until a signal comes.
  end_if_interrupted();
  for (;;) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) return std::make_unique<PosixReadFile>(fd, *this);
    if (errno != EINTR) return nullptr;
    end_if_interrupted();
  }
}

std::optional<std::string> PosixWorld::read_prefix(const std::string& path,
                                                   std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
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

void PosixWorld::remove_file(const std::string& path) {
  std::remove(path.c_str());
}

bool PosixWorld::is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<FileStamp> PosixWorld::file_stamp(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return FileStamp{static_cast<unsigned long long>(st.st_dev),
                   static_cast<unsigned long long>(st.st_ino),
                   static_cast<long long>(st.st_size), nanoseconds(st.st_mtim),
                   nanoseconds(st.st_ctim)};
}

FileLock PosixWorld::lock_file(const std::string& path) {
  // Close-on-exec: a program that outlived a killed run must not keep its
  // lock.  Non-blocking: something other than a file there (a FIFO) must
  // not hold the run up.
  std::string reason;
  int fd = open_own_file(path, O_RDONLY | O_CREAT, reason);
  if (fd < 0) return {FileLock::kFailed, nullptr, reason};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
    return {FileLock::kHeld, std::make_unique<PosixHeldLock>(fd), ""};
  int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) return {FileLock::kTaken, nullptr, ""};
  return {FileLock::kFailed, nullptr, std::strerror(error)};
}

std::optional<FileStamp> PosixWorld::directory_stamp(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return std::nullopt;
  FileStamp stamp;
  stamp.device = static_cast<unsigned long long>(st.st_dev);
  stamp.inode = static_cast<unsigned long long>(st.st_ino);
  return stamp;
}

bool PosixWorld::rename_file(const std::string& from, const std::string& to,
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

std::optional<std::string> PosixWorld::make_private_directory(
    const std::string& path_prefix, std::string& reason) {
  std::string name = path_prefix + "XXXXXX";
  // mkdtemp makes it with mode 0700, under a name nobody had before.
  if (::mkdtemp(name.data()) == nullptr) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  return name;
}

void PosixWorld::remove_private_directory(const std::string& path) {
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

std::vector<std::string> PosixWorld::directory_names(const std::string& path) {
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
