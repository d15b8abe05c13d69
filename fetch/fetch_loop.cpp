#include "fetch/fetch_loop.h"

#include <string>

namespace tilegrab {

// First cut: no tile is fetched yet; the end steps only.
int run_fetch_loop(RunSettings& settings, const Edition&, World& world,
                   MapIndex&, const ActualScale&) {
  world.print("\nFailcount: " + std::to_string(settings._failcount) + "\n");
  return settings._failcount == 0 ? 0 : 127;
}

}  // namespace tilegrab
