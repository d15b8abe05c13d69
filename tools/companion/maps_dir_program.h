// A companion program that works on one maps directory (tilegrab-overview,
// tilegrab-calibrate, tilegrab-mappage): its command line read into its
// settings, its work done with them, and how it ends when the work cannot go
// on.  Each program gives its rows, its texts and its work; the lines that read
// the command line and run the work are these, once.
#pragma once

#include <new>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "tools/companion/command_line.h"

namespace tilegrab {

// What a maps directory program is.  `Settings` holds a `maps_dir`, which
// the one operand goes to.
template <typename Settings>
struct MapsDirProgram {
  Program program;
  std::span<const LetterOptionRow<Settings>> rows;
  std::span<const LongOptionRow<Settings>> long_rows;
  // The work on the directory: prints its summary on `out` and each
  // problem on `err`, and returns the exit status.
  int (*work)(const Settings& settings, std::ostream& out, std::ostream& err);
  // What the program says when memory runs out: what to do about it, or
  // the bare "out of memory".
  const char* out_of_memory;
};

// The problem `message` that ends the work, reported as "NAME: MESSAGE" on
// `err`; returns the status for it, 1.
int fail(const Program& program, std::ostream& err, const std::string& message);

// Reads the arguments after the program name into `settings`: the options,
// then exactly one maps directory.  Returns -1 when the program goes on,
// else the status to end with after -h, --help or --version (0, printed on
// `out`) or a command-line mistake told to `err` (2).
template <typename Settings>
int parse_command_line(const MapsDirProgram<Settings>& program,
                       const std::vector<std::string>& args, Settings& settings,
                       std::ostream& out, std::ostream& err) {
  size_t operands = 0;
  const int ended =
      read_options<Settings>(program.program, program.rows, args, settings, out,
                             err, operands, program.long_rows);
  if (ended >= 0) return ended;
  return read_maps_dir_operand(program.program, args, operands, err,
                               settings.maps_dir);
}

// The whole program: reads the command line and does the work; returns
// the exit status.  Memory that runs out ends the work with the program's
// message for it and status 1.
// `settings` holds what the command line starts from.
template <typename Settings>
int run(const MapsDirProgram<Settings>& program,
        const std::vector<std::string>& args, Settings settings,
        std::ostream& out, std::ostream& err) {
  const int status = parse_command_line(program, args, settings, out, err);
  if (status >= 0) return status;
  try {
    return program.work(settings, out, err);
  } catch (const std::bad_alloc&) {
    return fail(program.program, err, program.out_of_memory);
  }
}

// The same, the settings starting from their defaults.
template <typename Settings>
int run(const MapsDirProgram<Settings>& program,
        const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err) {
  return run(program, args, Settings{}, out, err);
}

}  // namespace tilegrab
