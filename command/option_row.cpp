/*
 * Walks a row's blank-separated spellings as views into the table, without copying, once to match
 * an argument and once to collect the long forms for the help.
 */
#include "command/option_row.h"

namespace tilegrab {

bool OptionRow::spelled(std::string_view arg) const {
  std::string_view rest = spellings;
  while (!rest.empty()) {
    std::size_t blank = rest.find(' ');
    std::string_view spelling = rest.substr(0, blank);
    // The empty check keeps an empty argument from matching the gap between two blanks.
    if (!spelling.empty() && spelling == arg) return true;
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return false;
}

std::string OptionRow::long_spellings() const {
  std::string joined;
  std::string_view rest = spellings;
  while (!rest.empty()) {
    std::size_t blank = rest.find(' ');
    std::string_view spelling = rest.substr(0, blank);
    if (spelling.starts_with("--")) {
      if (!joined.empty()) joined += ", ";
      joined += spelling;
    }
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
  return joined;
}

}  // namespace tilegrab
