/*
 * Ends a run by throwing RunEnded, so destructors run on the way up to the catcher; messages are
 * printed before the throw.
 */
#include "base/run_end.h"

#include <signal.h>

namespace tilegrab {

void end_run(ExitStatus status) { throw RunEnded{status}; }

void refuse(Console& console, std::string_view message, ExitStatus status) {
  console.print(message);
  end_run(status);
}

void end_if_stopped(Console& console, StopSignal& stop) {
  int signal_number = stop.stop_requested();
  if (signal_number == 0) return;
  const bool interrupted = signal_number == SIGINT;
  // A closed terminal (SIGHUP) ends the run as SIGTERM does.
  console.print(interrupted ? "\n*** Interrupted.\n" : "\n*** Terminated.\n");
  console.flush();
  // Tested apart because `interrupted` is false for SIGHUP too, which would otherwise end the run
  // with kTerminated.
  if (signal_number == SIGHUP) end_run(ExitStatus::kHungUp);
  end_run(interrupted ? ExitStatus::kInterrupted : ExitStatus::kTerminated);
}

}  // namespace tilegrab
