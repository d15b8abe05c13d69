/*
 * Ending a run means throwing RunEnded, so callers' destructors run as the stack unwinds to its
 * catcher.
 */
#include "base/run_end.h"

#include <signal.h>

namespace tilegrab {

void end_run(ExitStatus status) { throw RunEnded{status}; }

void refuse(World& world, std::string_view message, ExitStatus status) {
  world.print(message);
  end_run(status);
}

void end_if_stopped(World& world) {
  int signal_number = world.stop_requested();
  if (signal_number == 0) return;
  const bool interrupted = signal_number == SIGINT;
  // A closed terminal (SIGHUP) ends the run as SIGTERM does.
  world.print(interrupted ? "\n*** Interrupted.\n" : "\n*** Terminated.\n");
  world.flush();
  // SIGHUP shares SIGTERM's message but not its status; without this test it would fall through to
  // kTerminated.
  if (signal_number == SIGHUP) end_run(ExitStatus::kHungUp);
  end_run(interrupted ? ExitStatus::kInterrupted : ExitStatus::kTerminated);
}

}  // namespace tilegrab
