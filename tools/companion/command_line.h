// The command line of a companion program: its options as rows of one
// table, read by one loop, as POSIX utilities read theirs.
#pragma once

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tilegrab {

// One option: a letter, and what it does to the program's `Settings`.
// A flag may be given together with others ("-Od"); an option that takes
// a value takes the rest of its word ("-wVALUE") or the next word.  Not
// called OptionRow: tilegrab's own row (base/option_row.h) has that name,
// and the companion programs link tilegrab_base.
template <typename Settings>
struct LetterOptionRow {
  char letter;
  bool takes_value;
  const char* help;  // one line for --help, or nullptr
  // Applies the option; false, with `error` set to one line, when its
  // value will not do.
  bool (*apply)(const std::string& value, Settings& settings,
                std::string& error);
};

// A long option that takes a value: "--WORD VALUE" or "--WORD=VALUE".
template <typename Settings>
struct LongOptionRow {
  const char* word;        // "--borders"
  const char* value_name;  // for --help: "SOUTH,WEST,NORTH,EAST"
  const char* help;        // one line for --help
  bool (*apply)(const std::string& value, Settings& settings,
                std::string& error);
};

// What the loop says of the program: its name, its usage, and for -h,
// --help and --version what it does and its version.
struct Program {
  const char* name;   // as it starts every message
  const char* usage;  // the usage lines, each ending in a newline
  const char* about;  // what the program does, lines ending in a newline
  const char* version;
};

// What -h and --help print: the usage lines, the line of the three words
// below them, `about`, then one line per row that has help, one per long
// row, and one each for -h/--help and --version.
template <typename Settings>
void print_help(const Program& program,
                std::span<const LetterOptionRow<Settings>> rows,
                std::span<const LongOptionRow<Settings>> long_rows,
                std::ostream& out);

// The usage mistake `message`, reported as "NAME: MESSAGE" and the usage
// lines on `err`; returns the status for it, 2.
int usage_error(const Program& program, std::ostream& err,
                const std::string& message);

// The one operand of a program that works on one maps directory: args
// from `first` on must be exactly one word, which goes to `maps_dir`.
// Returns -1 when it is, else the usage mistake's status after its
// message.
int read_maps_dir_operand(const Program& program,
                          const std::vector<std::string>& args, size_t first,
                          std::ostream& err, std::string& maps_dir);

// Reads args[0...] up to the first operand, a lone "-" (a name, as
// everywhere) or "--" (which is passed over), applying each option to
// `settings`; sets `operands` to where the operands begin.  Returns -1
// when the program goes on, else the status to end with: 0 after "-h",
// "--help" (the help on `out`) or "--version" (the name and version), as
// every program of tilegrab answers them, or a usage mistake's status
// after its message.  `long_rows` are the long options that take a value.
template <typename Settings>
int read_options(const Program& program,
                 std::span<const LetterOptionRow<Settings>> rows,
                 const std::vector<std::string>& args, Settings& settings,
                 std::ostream& out, std::ostream& err, size_t& operands,
                 std::span<const LongOptionRow<Settings>> long_rows = {}) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "-h" || arg == "--help") {
      print_help(program, rows, long_rows, out);
      return 0;
    }
    if (arg == "--version") {
      out << program.name << " " << program.version << "\n";
      return 0;
    }
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg[1] == '-') {
      const size_t equals = arg.find('=');
      const std::string word = arg.substr(0, equals);
      const LongOptionRow<Settings>* row = nullptr;
      for (const LongOptionRow<Settings>& r : long_rows)
        if (word == r.word) row = &r;
      if (!row) return usage_error(program, err, "unknown option " + word);
      std::string value;
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else {
        if (++i == args.size())
          return usage_error(program, err, "option " + word + " needs a value");
        value = args[i];
      }
      std::string error;
      if (!row->apply(value, settings, error))
        return usage_error(program, err, error);
      continue;
    }
    for (size_t k = 1; k < arg.size(); ++k) {
      const std::string option = {'-', arg[k]};
      const LetterOptionRow<Settings>* row = nullptr;
      for (const LetterOptionRow<Settings>& r : rows)
        if (r.letter == arg[k]) row = &r;
      if (!row) return usage_error(program, err, "unknown option " + option);
      std::string value;
      if (row->takes_value) {
        value = arg.substr(k + 1);
        k = arg.size();
        if (value.empty()) {
          if (++i == args.size())
            return usage_error(program, err,
                               "option " + option + " needs a value");
          value = args[i];
        }
      }
      std::string error;
      if (!row->apply(value, settings, error))
        return usage_error(program, err, error);
    }
  }
  operands = i;
  return -1;
}

template <typename Settings>
void print_help(const Program& program,
                std::span<const LetterOptionRow<Settings>> rows,
                std::span<const LongOptionRow<Settings>> long_rows,
                std::ostream& out) {
  out << program.usage << "       " << program.name
      << " -h | --help | --version\n"
      << program.about;
  for (const LetterOptionRow<Settings>& row : rows)
    if (row.help) out << "  -" << row.letter << "  " << row.help << "\n";
  for (const LongOptionRow<Settings>& row : long_rows)
    out << "  " << row.word << " " << row.value_name << "  " << row.help
        << "\n";
  out << "  -h, --help  print this text\n"
      << "  --version   print the version\n";
}

}  // namespace tilegrab
