// Standard output and standard error, the status line on a terminal
// included: everything tilegrab tells the user.
#pragma once

#include <string_view>

namespace tilegrab {

class Console {
 public:
  virtual ~Console() = default;

  // Standard output.
  virtual void print(std::string_view text) = 0;
  virtual void flush() = 0;
  // Standard error: what tilegrab says beyond what standard output has
  // always said.  Standard output is flushed first, so that the two keep
  // their order on a terminal; text that comes while a line of standard
  // output is in progress waits until that line ends, so that the two
  // never share a line.
  virtual void print_error(std::string_view text) = 0;
  virtual bool error_is_terminal() = 0;
  // The width in columns of the terminal that standard error is; 0 when
  // it is none or tells no width.  Asked anew each time: a terminal may be
  // resized while a run goes on.
  virtual int error_columns() = 0;
  // A status line on standard error, drawn over itself in place; an empty
  // line clears it.  Whatever is printed next, on either stream, clears it
  // first; a program started meanwhile would write over it, so clear it
  // before starting one that may print.  Only for a terminal.
  virtual void show_status(std::string_view line) = 0;
};

}  // namespace tilegrab
