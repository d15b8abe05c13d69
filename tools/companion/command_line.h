// The command line of a companion program: its options as rows of one
// table, read by one loop, as POSIX utilities read theirs.

#ifndef TILEGRAB_TOOLS_COMPANION_COMMAND_LINE_H_
#define TILEGRAB_TOOLS_COMPANION_COMMAND_LINE_H_

#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace companion {

// One option: a letter, a long word, or both, and what it does to the
// program's `Settings`.  A flag letter may be given together with others
// ("-Od"); a letter that takes a value takes the rest of its word
// ("-wVALUE") or the next word, a long word its text after '='
// ("--format=LIST") or the next word.
template <typename Settings>
struct OptionRow {
  char letter;  // '\0': a long word only
  bool takes_value;
  const char* help;  // one line for --help, or nullptr
  // Applies the option; false, with `error` set to one line, when its
  // value will not do.
  bool (*apply)(const std::string& value, Settings* settings,
                std::string* error);
  const char* word = nullptr;  // the long spelling, "--format", or nullptr
};

// The row whose long word `arg` is, alone or before '=', or nullptr; sets
// `value` to what follows the '=' and `inline_value` to whether there is
// one.
template <typename Settings>
const OptionRow<Settings>* find_word_row(
    std::span<const OptionRow<Settings>> rows, const std::string& arg,
    std::string* value, bool* inline_value) {
  const std::string name = arg.substr(0, arg.find('='));
  for (const OptionRow<Settings>& r : rows) {
    if (r.word == nullptr || name != r.word) continue;
    *inline_value = name.size() < arg.size();
    *value = *inline_value ? arg.substr(name.size() + 1) : std::string();
    return &r;
  }
  return nullptr;
}

// A whole word that does the program's one job instead, such as --help:
// it prints to standard output and the program ends with status 0.
struct WordOption {
  const char* word;
  void (*print)(std::ostream& out);
};

struct Program {
  const char* name;   // as it starts every message
  const char* usage;  // the usage lines, each ending in a newline
};

// The usage mistake `message`, reported as "NAME: MESSAGE" and the usage
// lines on `err`; returns the status for it, 2.
int usage_error(const Program& program, std::ostream& err,
                const std::string& message);

// Reads args[0...] up to the first operand, a lone "-" (a name, as
// everywhere) or "--" (which is passed over), applying each option to
// `settings`; sets `operands` to where the operands begin.  Returns -1
// when the program goes on, else the status to end with: a word
// option's, or a usage mistake's after its message.
template <typename Settings>
int read_options(const Program& program,
                 std::span<const OptionRow<Settings>> rows,
                 std::span<const WordOption> words,
                 const std::vector<std::string>& args, Settings* settings,
                 std::ostream& out, std::ostream& err, size_t* operands) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      ++i;
      break;
    }
    for (const WordOption& w : words)
      if (arg == w.word) {
        w.print(out);
        return 0;
      }
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg[1] == '-') {
      std::string value;
      bool inline_value = false;
      const OptionRow<Settings>* row =
          find_word_row(rows, arg, &value, &inline_value);
      if (!row) return usage_error(program, err, "unknown option " + arg);
      const std::string option = row->word;
      if (!row->takes_value && inline_value)
        return usage_error(program, err,
                           "option " + option + " takes no value");
      if (row->takes_value && !inline_value) {
        if (++i == args.size())
          return usage_error(program, err,
                             "option " + option + " needs a value");
        value = args[i];
      }
      std::string error;
      if (!row->apply(value, settings, &error))
        return usage_error(program, err, error);
      continue;
    }
    for (size_t k = 1; k < arg.size(); ++k) {
      const std::string option = {'-', arg[k]};
      const OptionRow<Settings>* row = nullptr;
      for (const OptionRow<Settings>& r : rows)
        if (r.letter != '\0' && r.letter == arg[k]) row = &r;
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
      if (!row->apply(value, settings, &error))
        return usage_error(program, err, error);
    }
  }
  *operands = i;
  return -1;
}

// The help lines of the rows that have one: "  -L  HELP", or
// "  --WORD  HELP" for a row without a letter.
template <typename Settings>
void print_option_help(std::span<const OptionRow<Settings>> rows,
                       std::ostream& out) {
  for (const OptionRow<Settings>& row : rows) {
    if (!row.help) continue;
    if (row.letter != '\0')
      out << "  -" << row.letter << "  " << row.help << "\n";
    else
      out << "  " << row.word << "  " << row.help << "\n";
  }
}

}  // namespace companion

#endif  // TILEGRAB_TOOLS_COMPANION_COMMAND_LINE_H_
