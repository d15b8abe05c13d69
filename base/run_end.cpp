#include "base/run_end.h"

#include <signal.h>

namespace tilegrab {

void end_run(int status) { throw RunEnded{status}; }

void refuse(World& world, std::string_view message, int status) {
  world.print(message);
  end_run(status);
}

void end_if_stopped(World& world) {
  int signal_number = world.stop_requested();
  if (signal_number == 0) return;
  world.print(signal_number == SIGINT ? "\n*** Interrupted.\n"
                                      : "\n*** Terminated.\n");
  world.flush();
  end_run(128 + signal_number);
}

}  // namespace tilegrab
