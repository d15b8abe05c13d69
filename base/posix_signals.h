// The signals of a run: the stop the user asks for, and the wake-up of
// the wait for a program.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include "base/stop_signal.h"

namespace tilegrab {

// SIGINT, SIGTERM and SIGHUP end the run at once: a program being waited
// for is ended first (SIGTERM to its process group; SIGKILL on a second
// signal, or when it has not ended a moment later), the pause is cut short,
// and the run ends with ExitStatus::kInterrupted, kTerminated or kHungUp.
// Signals that were ignored when tilegrab started stay ignored.  SIGXFSZ
// is ignored while this object exists, so that a file size limit fails a
// write instead of ending the run; the programs it starts get it back.
// SIGCHLD is caught, so that a program's end wakes the wait for it.  One
// at a time, made before the other POSIX parts and gone after them.
class PosixSignals : public StopSignal {
 public:
  PosixSignals();
  ~PosixSignals() override;
  PosixSignals(const PosixSignals&) = delete;
  PosixSignals& operator=(const PosixSignals&) = delete;

  int stop_requested() override;

  // The program being waited for from now on, so that a stop ends it at
  // once (already when the stop came before); 0 when there is none again.
  void wait_for(pid_t program);
  // True when SIGXFSZ was ignored when tilegrab started: the programs it
  // starts keep it ignored then.
  bool file_size_signal_was_ignored() const;

 private:
  struct sigaction old_int_;
  struct sigaction old_term_;
  struct sigaction old_hup_;
  struct sigaction old_xfsz_;
  struct sigaction old_chld_;
};

}  // namespace tilegrab
