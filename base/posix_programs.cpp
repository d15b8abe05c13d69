#include "base/posix_programs.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "base/posix_calls.h"
#include "base/run_end.h"

extern char** environ;

namespace tilegrab {

namespace {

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

// How long a program that was asked to end (SIGTERM) has before SIGKILL.
constexpr double kGraceSeconds = 2.0;
// The longest nap between two looks at the program's time and output
// (its end wakes the nap at once); the first looks come sooner.
constexpr long kLongestNapNs = 20000000;

// The size of the file `name` in the directory open at `dir` (AT_FDCWD:
// tilegrab's own); -1 when there is none.
long long size_of(int dir, const std::string& name) {
  struct stat st;
  if (::fstatat(dir, name.c_str(), &st, 0) != 0) return -1;
  return static_cast<long long>(st.st_size);
}

// The descriptor of the directory a program runs in; AT_FDCWD: ours.
int directory_of(const ProgramLimits& limits) {
  if (limits.directory == nullptr) return AT_FDCWD;
  return posix::descriptor_of(*limits.directory);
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

PosixPrograms::PosixPrograms(Console& console, PosixSignals& signals)
    : console_(console), signals_(signals) {}

CommandStatus PosixPrograms::run_program(const std::vector<std::string>& argv,
                                         const ProgramLimits& limits) {
  end_if_stopped(console_, signals_);
  if (argv.empty()) return {CommandStatus::kNotFound, kExecFailed};
  // The program's output must follow ours, not overtake it.
  console_.flush();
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
  const int directory = directory_of(limits);
  int rc = path.empty()      ? ENOENT
           : directory == -1 ? EBADF
                             : spawn(pid, path, args.data(), directory);
  if (rc != 0) {
    if (path.empty()) return {CommandStatus::kNotFound, kExecFailed};
    // Found, so it is there: the system refused to run it.
    if (is_exec_failure(rc)) return {CommandStatus::kCannotRun, rc};
    return {CommandStatus::kCouldNotStart, -1};
  }
  signals_.wait_for(pid);
  CommandStatus status = wait_within(pid, limits);
  signals_.wait_for(0);
  end_if_stopped(console_, signals_);
  return status;
}

CommandStatus PosixPrograms::wait_within(pid_t pid,
                                         const ProgramLimits& limits) {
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
    double now = posix::monotonic_seconds();
    if (kill_at == 0.0) {
      if (limits.deadline > 0.0 && now >= limits.deadline)
        ended_by = CommandStatus::kTimedOut;
      else if (!limits.watched_path.empty() &&
               size_of(directory_of(limits), limits.watched_path) >
                   limits.watched_limit)
        ended_by = CommandStatus::kTooLarge;
      // A stop asked for: the handler has sent SIGTERM already.
      if (ended_by != CommandStatus::kFinished ||
          signals_.stop_requested() != 0) {
        if (ended_by != CommandStatus::kFinished)
          posix::signal_program(pid, SIGTERM);
        kill_at = now + kGraceSeconds;
      }
    } else if (now >= kill_at) {
      posix::signal_program(pid, SIGKILL);
      kill_at = now + kGraceSeconds;
    }
    nap(nap_ns, held.during_naps());
    nap_ns = std::min(nap_ns * 2, kLongestNapNs);
  }
}

bool PosixPrograms::find_program(const std::string& name) {
  return !locate_program(name, path_variable()).empty();
}

std::string PosixPrograms::program_path(const std::string& name) {
  const std::string dirs = path_variable();
  FoundProgram& found = found_programs_[name];
  // Looked for again when PATH has changed or the program is gone (a
  // failed exec cannot always be told from the program's own status 127:
  // under qemu-user a spawn is a real fork).
  if (found.dirs != dirs || !is_executable_file(found.path))
    found = {locate_program(name, dirs), dirs};
  return found.path;
}

int PosixPrograms::spawn(pid_t& pid, const std::string& path, char* const* argv,
                         int directory) {
  // The programs get SIGXFSZ as tilegrab was given it, not ignored as
  // tilegrab ignores it for itself; a spawned program inherits ignored
  // signals.  (Caught signals are reset by the exec anyway.)
  posix_spawnattr_t attributes;
  int rc = posix_spawnattr_init(&attributes);
  if (rc != 0) return rc;
  sigset_t restore;
  sigemptyset(&restore);
  if (!signals_.file_size_signal_was_ignored()) sigaddset(&restore, SIGXFSZ);
  rc = posix_spawnattr_setsigdefault(&attributes, &restore);
  // A process group of its own: a closed terminal's SIGHUP, or a Ctrl-C,
  // reaches tilegrab alone, which then ends the program and all it
  // started (wget, on a SIGHUP, would go on in the background).
  if (rc == 0) rc = posix_spawnattr_setpgroup(&attributes, 0);
  if (rc == 0)
    rc = posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  // The program enters its directory by the descriptor, never by a path
  // that someone may have redirected since it was opened.
  posix_spawn_file_actions_t actions;
  if (rc == 0) rc = posix_spawn_file_actions_init(&actions);
  if (rc != 0) {
    posix_spawnattr_destroy(&attributes);
    return rc;
  }
  if (directory != AT_FDCWD)
    rc = posix_spawn_file_actions_addfchdir_np(&actions, directory);
  if (rc == 0)
    rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return rc;
}

}  // namespace tilegrab
