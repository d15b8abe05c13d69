// The real console: standard output through stdio, standard error
// unbuffered, and the status line drawn with terminal escapes.
#pragma once

#include "base/console.h"

namespace tilegrab {

// The status line still shown goes, and standard output is flushed, when
// this object goes.
class PosixConsole : public Console {
 public:
  PosixConsole() = default;
  ~PosixConsole() override;
  PosixConsole(const PosixConsole&) = delete;
  PosixConsole& operator=(const PosixConsole&) = delete;

  void print(std::string_view text) override;
  void flush() override;
  void print_error(std::string_view text) override;
  bool error_is_terminal() override;
  int error_columns() override;
  void show_status(std::string_view line) override;

 private:
  // Takes the status line off the terminal, if it is on it.
  void clear_status();

  bool status_shown_ = false;
};

}  // namespace tilegrab
