// The real world: POSIX calls behind the World seam.
#pragma once

#include <signal.h>

#include <map>
#include <string>

#include "base/world.h"

namespace tilegrab {

// SIGINT, SIGTERM and SIGHUP end the run at once: a program being waited
// for is ended first (SIGTERM to its process group; SIGKILL on a second
// signal, or when it has not ended a moment later), the pause is cut short,
// and the run ends with ExitStatus::kInterrupted, kTerminated or kHungUp.
// Signals that were ignored when tilegrab started stay ignored.  SIGXFSZ
// is ignored while the world exists, so that a file size limit fails a
// write instead of ending the run; the programs it starts get it back.
class PosixWorld : public World {
 public:
  PosixWorld();
  ~PosixWorld() override;
  PosixWorld(const PosixWorld&) = delete;
  PosixWorld& operator=(const PosixWorld&) = delete;

  void print(std::string_view text) override;
  void flush() override;
  void print_error(std::string_view text) override;
  bool error_is_terminal() override;
  int error_columns() override;
  void show_status(std::string_view line) override;
  double clock_seconds() override;
  CommandStatus run_program(const std::vector<std::string>& argv,
                            const ProgramLimits& limits) override;
  bool find_program(const std::string& name) override;
  void sleep_seconds(double seconds) override;
  int stop_requested() override;
  std::unique_ptr<AppendFile> open_append(const std::string& path) override;
  std::string append_failure(const std::string& path) override;
  bool make_directory(const std::string& path) override;
  std::unique_ptr<ReadFile> open_read(const std::string& path) override;
  std::optional<std::string> read_prefix(const std::string& path,
                                         std::size_t limit) override;
  void remove_file(const std::string& path) override;
  bool is_file(const std::string& path) override;
  std::optional<FileStamp> file_stamp(const std::string& path) override;
  FileLock lock_file(const std::string& path) override;
  std::optional<FileStamp> directory_stamp(const std::string& path) override;
  bool rename_file(const std::string& from, const std::string& to,
                   std::string& reason) override;
  std::optional<std::string> make_private_directory(
      const std::string& path_prefix, std::string& reason) override;
  void remove_private_directory(const std::string& path) override;
  std::vector<std::string> directory_names(const std::string& path) override;

 private:
  // Ends the run when SIGINT or SIGTERM has arrived.
  void end_if_interrupted();
  // Takes the status line off the terminal, if it is on it.
  void clear_status();
  // Starts the program at `path` (posix_spawn) with the signals the
  // programs should have back; its error number, 0 when started.
  int spawn(pid_t& pid, const std::string& path, char* const* argv);
  // Where the program `name` is: found on PATH the first time, and again
  // when PATH has changed or the program is no longer there; empty when
  // it is nowhere.
  std::string program_path(const std::string& name);
  // Waits for the started program, ending it when a limit is passed.
  CommandStatus wait_within(pid_t pid, const ProgramLimits& limits);

  bool status_shown_ = false;
  struct sigaction old_int_;
  struct sigaction old_term_;
  struct sigaction old_hup_;
  struct sigaction old_xfsz_;
  struct sigaction old_chld_;
  struct FoundProgram {
    std::string path;
    std::string dirs;  // the PATH it was found on
  };
  std::map<std::string, FoundProgram> found_programs_;
};

}  // namespace tilegrab
