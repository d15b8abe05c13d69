// The command line: each argument is looked up in the shared option rows
// and the edition's own, and the matching row says what is done with it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/console.h"
#include "command/option_row.h"
#include "command/settings.h"
#include "editions/edition.h"

namespace tilegrab {

// The rows both editions have.
std::span<const OptionRow> shared_options();

// What "--help" prints after the help texts: an empty line, "Long
// options:", and one line for every row of `edition`'s table that has a
// long spelling, in the tables' order: its long spellings, its value's
// name and what it does, the descriptions in one column.
std::string long_option_lines(const Edition& edition);

// The row of `edition`'s table (shared rows and its own) that spells
// `arg`, or nullptr.
const OptionRow* find_option(std::string_view arg, const Edition& edition);

// A value as a one-line message shows it: a line end or another control
// character would break the line (or move the terminal's cursor), so each
// is written as C writes it in a string, \n or \x1b; a tab, which keeps
// the line whole, and everything else, bytes of UTF-8 names included,
// stand as given.
std::string shown_on_one_line(std::string_view value);

// Reads arguments 1 onward into `request`, left to right.  "-h" prints the
// help texts, "--help" the same and then long_option_lines(), and both end
// the run with ExitStatus::kDone; a refused argument or
// value prints its message and ends the run with its status.  Options that
// cannot make one run together ("--track" with an area option, "--width"
// without "--track") end it with ExitStatus::kOptionsApart.
void parse_options(int argc, const char* const* argv, const Edition& edition,
                   RunRequest& request, Console& console);

}  // namespace tilegrab
