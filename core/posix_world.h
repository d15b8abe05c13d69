// The real world: POSIX calls behind the World seam.
#pragma once

#include "core/world.h"

namespace tilegrab {

// Keeps no state of its own. Text given to print may stay buffered until flush, run_program,
// sleep_seconds or the destructor writes it out.
class PosixWorld : public World {
 public:
  PosixWorld();
  ~PosixWorld() override;

  void print(std::string_view text) override;
  void flush() override;
  CommandStatus run_program(const std::vector<std::string>& argv) override;
  void sleep_seconds(unsigned seconds) override;
  std::unique_ptr<AppendFile> open_append(const std::string& path) override;
  bool make_directory(const std::string& path) override;
  // Returns at most limit bytes; an empty file gives an empty string, not nullopt.
  std::optional<std::string> read_prefix(const std::string& path,
                                         std::size_t limit) override;
  void remove_file(const std::string& path) override;
  bool is_file(const std::string& path) override;
};

}  // namespace tilegrab
