// Starting the programs a run uses (wget, gif2png) and waiting for them.
#pragma once

#include <string>
#include <vector>

#include "base/open_directory.h"

namespace tilegrab {

// How a started program ended.
struct CommandStatus {
  enum Outcome {
    kCouldNotStart,  // no process could be created at all (fatal for a run)
    kNotFound,       // the program is missing or not executable
    kCannotRun,      // found, but the system would not run it (`status`)
    kFinished,       // the program ran; `status` is its exit status
    kTimedOut,       // ended by the run when its deadline passed
    kTooLarge,       // ended by the run when its watched file grew too large
  };
  Outcome outcome = kFinished;
  // The exit status, or 128 + signal when killed by a signal; for
  // kCannotRun the error number (errno) the system refused it with.
  int status = 0;

  bool succeeded() const { return outcome == kFinished && status == 0; }
};

// Bounds on one started program and where it runs.  The run ends it
// (SIGTERM, and SIGKILL a moment later) when the clock passes `deadline`,
// or when the file `watched_path` has grown beyond `watched_limit` bytes.
struct ProgramLimits {
  double deadline = 0.0;     // on Clock::clock_seconds(); 0: none
  std::string watched_path;  // within `directory`; empty: none
  long long watched_limit = 0;
  // The program's current directory, entered by its descriptor, so that
  // names without a directory reach the files there whatever happens to
  // its path; null: tilegrab's own.
  OpenDirectory* directory = nullptr;
};

class Programs {
 public:
  virtual ~Programs() = default;

  // Starts argv[0], found on PATH, with exactly these arguments and waits
  // for it, within `limits`.  Standard output is flushed first.  The
  // program runs in a process group of its own, so that a terminal's
  // signals reach tilegrab alone, which ends the program before it ends.
  virtual CommandStatus run_program(const std::vector<std::string>& argv,
                                    const ProgramLimits& limits) = 0;
  // True when run_program would find `name` on PATH as an executable
  // file (`name` itself when it holds a slash).
  virtual bool find_program(const std::string& name) = 0;
};

}  // namespace tilegrab
