/*
 * Reports usage mistakes with status 2 and picks out the single maps directory operand.
 */
#include "tools/companion/command_line.h"

namespace tilegrab {

int usage_error(const Program& program, std::ostream& err,
                const std::string& message) {
  err << program.name << ": " << message << "\n" << program.usage;
  return 2;
}

int read_maps_dir_operand(const Program& program,
                          const std::vector<std::string>& args, size_t first,
                          std::ostream& err, std::string& maps_dir) {
  // `first` must not exceed args.size(), or the subtraction below wraps. With `first` 1, the words
  // -q a b are refused naming 'b'.
  if (first == args.size())
    return usage_error(program, err, "no maps directory named");
  if (args.size() - first > 1)
    return usage_error(
        program, err,
        "one maps directory only, not also '" + args[first + 1] + "'");
  maps_dir = args[first];
  return -1;
}

}  // namespace tilegrab
