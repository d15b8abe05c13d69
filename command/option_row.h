// One row of an option table: the option's spellings, whether it takes a
// value, and what it does with it.  The shared rows and each edition's
// own rows are tables of these; the parser looks an argument up in both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/console.h"
#include "command/settings.h"

namespace tilegrab {

// What an option's handler may reach.
struct OptionContext {
  RunRequest& request;
  Console& console;
  // The help texts, printed by "-h".
  std::string_view usage;
  std::string_view example;
  // The version and build settings, printed by "--version".
  std::string_view version;
  // The lines of the long options, printed by "--help" after the help
  // texts.
  std::string_view long_options = {};
  // The spelling of the option being applied, as given ("-la").
  std::string_view option = {};
};

struct OptionRow {
  enum Takes {
    kNoValue,  // a flag: the walk moves on by one argument
    kValue,    // the next argument is the value, whatever it looks like
    // The next argument, if there is one, is passed over unread; standing
    // last on the line the option simply ends the walk.
    kUnreadValue,
  };

  // Every spelling, separated by blanks: "-sla --start-lat".
  std::string_view spellings;
  Takes takes;
  // Stores the value (empty for a flag) into the request; may print a
  // confirmation line, or refuse the value and end the run.  Null: the
  // option does nothing.
  void (*apply)(OptionContext& context, const std::string& value);
  // What "--help" says of a row with a long spelling ("--track"), on one
  // line: the name of its value (empty for a flag) and what it does.
  std::string_view value_name = {};
  std::string_view long_help = {};

  // True when `arg` is one of the spellings, compared whole and in case.
  bool spelled(std::string_view arg) const;
  // The spellings that begin with "--", joined by ", "; empty when none.
  std::string long_spellings() const;
  // True when a spelling begins with "--".
  constexpr bool has_long_spelling() const {
    return spellings.starts_with("--") ||
           spellings.find(" --") != std::string_view::npos;
  }
};

// True when every row with a long spelling says what it does: a table
// holds `static_assert(long_options_told(kRows))`, so that a new long
// option cannot come without its line in "--help".
template <std::size_t count>
constexpr bool long_options_told(const OptionRow (&rows)[count]) {
  for (const OptionRow& row : rows)
    if (row.has_long_spelling() &&
        (row.long_help.empty() ||
         row.long_help.find('\n') != std::string_view::npos))
      return false;
  return true;
}

}  // namespace tilegrab
