#include "base/run_end.h"

namespace tilegrab {

void end_run(int status) { throw RunEnded{status}; }

void refuse(World& world, std::string_view message, int status) {
  world.print(message);
  end_run(status);
}

}  // namespace tilegrab
