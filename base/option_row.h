// One row of an option table: the option's spellings, whether it takes a
// value, and what it does with it.  The shared rows and each edition's
// own rows are tables of these; the parser looks an argument up in both.
#pragma once

#include <string>
#include <string_view>

#include "base/settings.h"
#include "base/world.h"

namespace tilegrab {

// What an option's handler may reach.
struct OptionContext {
  RunRequest& request;
  World& world;
  // The help texts, printed by "-h".
  std::string_view usage;
  std::string_view example;
  // The version and build settings, printed by "--version".
  std::string_view version;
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

  // True when `arg` is one of the spellings, compared whole and in case.
  bool spelled(std::string_view arg) const;
};

}  // namespace tilegrab
