#include "tools/companion/command_line.h"

namespace companion {

int usage_error(const Program& program, std::ostream& err,
                const std::string& message) {
  err << program.name << ": " << message << "\n" << program.usage;
  return 2;
}

}  // namespace companion
