// The command line: each argument is looked up in the shared option rows
// and the edition's own, and the matching row says what is done with it.
#pragma once

#include <span>
#include <string_view>

#include "base/option_row.h"
#include "base/settings.h"
#include "base/world.h"
#include "editions/edition.h"

namespace tilegrab {

// The rows both editions have.
std::span<const OptionRow> shared_options();

// The row of `edition`'s table (shared rows and its own) that spells
// `arg`, or nullptr.
const OptionRow* find_option(std::string_view arg, const Edition& edition);

// Reads arguments 1 onward into `request`, left to right.  "-h" prints the
// help texts and ends the run with ExitStatus::kDone; a refused argument or
// value prints its message and ends the run with its status.  Options that
// cannot make one run together ("--track" with an area option, "--width"
// without "--track") end it with ExitStatus::kOptionsApart.
void parse_options(int argc, const char* const* argv, const Edition& edition,
                   RunRequest& request, World& world);

}  // namespace tilegrab
