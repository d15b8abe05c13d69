/*
 * Reports a problem under the program's name and turns it into status 1.
 */
#include "tools/companion/maps_dir_program.h"

namespace tilegrab {

int fail(const Program& program, std::ostream& err,
         const std::string& message) {
  err << program.name << ": " << message << "\n";
  return 1;
}

}  // namespace tilegrab
