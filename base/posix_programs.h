// The real programs: posix_spawn, each program in a process group of its
// own, waited for within its bounds.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "base/console.h"
#include "base/posix_signals.h"
#include "base/programs.h"

namespace tilegrab {

class PosixPrograms : public Programs {
 public:
  // Standard output is flushed before a program starts, and a stop asked
  // for is told there; `signals` ends the program waited for on a stop.
  PosixPrograms(Console& console, PosixSignals& signals);

  CommandStatus run_program(const std::vector<std::string>& argv,
                            const ProgramLimits& limits) override;
  bool find_program(const std::string& name) override;

 private:
  // Starts the program at `path` (posix_spawn) with the signals the
  // programs should have back, in the directory open at `directory`
  // (AT_FDCWD: ours); its error number, 0 when started.
  int spawn(pid_t& pid, const std::string& path, char* const* argv,
            int directory);
  // Where the program `name` is: found on PATH the first time, and again
  // when PATH has changed or the program is no longer there; empty when
  // it is nowhere.
  std::string program_path(const std::string& name);
  // Waits for the started program, ending it when a limit is passed.
  CommandStatus wait_within(pid_t pid, const ProgramLimits& limits);

  Console& console_;
  PosixSignals& signals_;
  struct FoundProgram {
    std::string path;
    std::string dirs;  // the PATH it was found on
  };
  std::map<std::string, FoundProgram> found_programs_;
};

}  // namespace tilegrab
