// Prints what tilegrab's shell completion must know of the program, one
// fact a line, for the completion test to compare with what the completion
// offers: "flag SPELLING" or "value SPELLING" for every spelling of the
// shared option table and of both editions' tables (an option of either
// edition is completed for both, since the completion cannot tell which
// edition is installed), and "scale N" for every map scale on offer.

#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "app/options.h"
#include "command/option_row.h"
#include "editions/edition.h"
#include "geo/scale.h"

namespace {

using Fact = std::pair<std::string, std::string>;

void add_rows(std::span<const tilegrab::OptionRow> rows,
              std::set<Fact>& facts) {
  for (const tilegrab::OptionRow& row : rows) {
    std::string_view rest = row.spellings;
    while (!rest.empty()) {
      std::size_t blank = rest.find(' ');
      std::string_view spelling = rest.substr(0, blank);
      if (!spelling.empty())
        facts.emplace(
            row.takes == tilegrab::OptionRow::kNoValue ? "flag" : "value",
            std::string(spelling));
      if (blank == std::string_view::npos) break;
      rest.remove_prefix(blank + 1);
    }
  }
}

}  // namespace

int main() {
  std::set<Fact> facts;
  add_rows(tilegrab::shared_options(), facts);
  add_rows(tilegrab::direct_edition().options, facts);
  add_rows(tilegrab::scrape_edition().options, facts);
  for (const auto& [kind, spelling] : facts)
    std::printf("%s %s\n", kind.c_str(), spelling.c_str());
  for (int scale : tilegrab::kMapScales) std::printf("scale %d\n", scale);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
