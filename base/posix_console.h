// The real console: standard output through stdio, standard error
// unbuffered, and the status line drawn with terminal escapes.
#pragma once

#include <string>

#include "base/console.h"

namespace tilegrab {

// The status line still shown goes, and standard output is flushed, when
// this object goes.  Standard error is written only where a line of
// standard output begins: a note that comes while a line is in progress
// is held until that line ends (or, at the latest, until this object
// goes), so that the two never share a line, whether they go to one
// terminal or through pipes.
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

  // Writes `text` to standard output, and what standard error holds once
  // the line in progress ends.
  void write_output(std::string_view text);

  bool status_shown_ = false;
  bool mid_line_ = false;  // standard output's last line is not ended
  std::string held_;       // standard error held until it is
};

}  // namespace tilegrab
