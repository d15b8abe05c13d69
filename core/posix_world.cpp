/*
 * Implements the World calls with stdio for printed text and with POSIX descriptors and processes
 * for the rest. Printed text waits in stdout's buffer, so starting a program, sleeping and
 * destroying the object flush it first. Failures are reported through return values, and waiting,
 * appending and reading carry on after an interrupting signal.
 */
#include "core/posix_world.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

extern char** environ;

namespace tilegrab {

namespace {

// Owns the descriptor it is given and closes it on destruction.
class PosixAppendFile : public AppendFile {
 public:
  explicit PosixAppendFile(int fd) : fd_(fd) {}
  ~PosixAppendFile() override { close(fd_); }

  bool append(std::string_view bytes) override {
    // One write per call, so that a line is never split between runs.
    while (!bytes.empty()) {
      ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      // Bytes written before the failure stay in the file.
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

PosixWorld::PosixWorld() = default;
PosixWorld::~PosixWorld() { flush(); }

void PosixWorld::print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void PosixWorld::flush() { std::fflush(stdout); }

// Blocks until the program ends. argv must hold at least the program name, which is looked up on
// PATH. Flushing first keeps earlier messages ahead of the program's own output.
CommandStatus PosixWorld::run_program(const std::vector<std::string>& argv) {
  flush();
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  // The error comes back as the return value, not in errno. Passing environ gives the child this
  // process's environment.
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc == ENOENT || rc == EACCES || rc == ENOEXEC || rc == ENOTDIR)
    return {CommandStatus::kNotFound, 127};
  if (rc != 0) return {CommandStatus::kCouldNotStart, -1};
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return {CommandStatus::kCouldNotStart, -1};
  }
  if (WIFEXITED(wstatus)) {
    int code = WEXITSTATUS(wstatus);
    // posix_spawnp may report a missing program from the child as 127.
    return {CommandStatus::kFinished, code};
  }
  // Death by a signal is reported as 128 plus its number, so signal 9 gives 137.
  return {CommandStatus::kFinished, 128 + WTERMSIG(wstatus)};
}

void PosixWorld::sleep_seconds(unsigned seconds) {
  flush();
  sleep(seconds);
}

std::unique_ptr<AppendFile> PosixWorld::open_append(const std::string& path) {
  // O_CLOEXEC keeps the open file from being inherited by programs that run_program starts.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixAppendFile>(fd);
}

bool PosixWorld::make_directory(const std::string& path) {
  // Also false when the path already exists.
  return mkdir(path.c_str(), 0777) == 0;
}

std::optional<std::string> PosixWorld::read_prefix(const std::string& path,
                                                   std::size_t limit) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string data(limit, '\0');
  std::size_t got = 0;
  // read may deliver less than asked, so this repeats until the limit, the end of the file or an
  // error. An error keeps the bytes read so far; nullopt means the file could not be opened.
  while (got < limit) {
    ssize_t n = read(fd, data.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  data.resize(got);
  return data;
}

void PosixWorld::remove_file(const std::string& path) {
  std::remove(path.c_str());
}

bool PosixWorld::is_file(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts too.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace tilegrab
