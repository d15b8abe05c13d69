#include "base/posix_console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>

namespace tilegrab {

namespace {

// Standard error is unbuffered: each write reaches the terminal at once.
void write_error(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// Back to the start of the line, and clear it to its end.
constexpr std::string_view kClearLine = "\r\033[K";

}  // namespace

PosixConsole::~PosixConsole() {
  clear_status();
  flush();
  if (held_.empty()) return;
  // The run ends within a line: on a terminal the notes begin a line of
  // their own all the same.
  if (error_is_terminal()) write_error("\n");
  write_error(held_);
}

void PosixConsole::print(std::string_view text) {
  clear_status();
  write_output(text);
}

void PosixConsole::write_output(std::string_view text) {
  if (text.empty()) return;
  std::size_t line_end =
      held_.empty() ? std::string_view::npos : text.find('\n');
  if (line_end != std::string_view::npos) {
    std::fwrite(text.data(), 1, line_end + 1, stdout);
    flush();
    write_error(held_);
    held_.clear();
    text.remove_prefix(line_end + 1);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (!text.empty())
    mid_line_ = text.back() != '\n';
  else if (line_end != std::string_view::npos)
    mid_line_ = false;
}

void PosixConsole::flush() { std::fflush(stdout); }

void PosixConsole::print_error(std::string_view text) {
  clear_status();
  if (mid_line_) {
    held_.append(text);
    return;
  }
  flush();
  write_error(text);
}

bool PosixConsole::error_is_terminal() { return isatty(STDERR_FILENO) == 1; }

int PosixConsole::error_columns() {
  struct winsize size {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void PosixConsole::show_status(std::string_view line) {
  if (line.empty()) {
    clear_status();
    return;
  }
  // Whatever standard output still holds belongs before the line.
  flush();
  write_error(kClearLine);
  write_error(line);
  status_shown_ = true;
}

void PosixConsole::clear_status() {
  if (!status_shown_) return;
  write_error(kClearLine);
  status_shown_ = false;
}

}  // namespace tilegrab
