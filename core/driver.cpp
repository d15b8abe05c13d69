#include "core/driver.h"

#include "core/run_end.h"

namespace tilegrab {

int run_tilegrab(int, const char* const*, const Edition&, World& world) {
  try {
    world.print("not built yet\n");
    return 1;
  } catch (const RunEnded& end) {
    return end.status;
  }
}

}  // namespace tilegrab
