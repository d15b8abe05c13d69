// Every option of the tables is documented, and nothing else is: each
// spelling of each row, shared or an edition's own, is shown by that
// edition's "-h" or listed both in the manual page's list of options and
// in the README's option table; and every option those two list, or the
// help texts show, is a spelling of a row.  "--help" gives every long
// spelling of the tables one line of its own.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "editions/edition.h"

namespace tilegrab {
namespace {

using Spellings = std::set<std::string, std::less<>>;

std::string source_file(const std::string& name) {
  const char* dir = std::getenv("TILEGRAB_SOURCE_DIR");
  if (dir == nullptr) {
    ADD_FAILURE() << "TILEGRAB_SOURCE_DIR is not set; ctest sets it";
    return "";
  }
  std::ifstream file(std::string(dir) + "/" + name);
  EXPECT_TRUE(file) << "cannot read " << dir << "/" << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The words of `text` that look like options: a dash or two and a letter
// at the start of a word ("Nodr-South" holds none).
Spellings option_words(std::string_view text) {
  Spellings words;
  for (std::size_t i = 0; i < text.size(); ++i) {
    bool starts =
        text[i] == '-' &&
        (i == 0 ||
         (std::isalnum(static_cast<unsigned char>(text[i - 1])) == 0 &&
          text[i - 1] != '-'));
    if (!starts) continue;
    std::size_t end = i;
    while (end < text.size() &&
           (text[end] == '-' ||
            std::isalnum(static_cast<unsigned char>(text[end])) != 0))
      ++end;
    std::string_view word = text.substr(i, end - i);
    if (word.find_first_not_of('-') != std::string_view::npos &&
        std::isalpha(
            static_cast<unsigned char>(word[word.find_first_not_of('-')])) != 0)
      words.emplace(word);
    i = end;
  }
  return words;
}

// The options of the manual page's list: the "Fl" names on its ".It"
// lines ("Fl -track" is "--track").
Spellings manual_options() {
  Spellings options;
  std::istringstream page(source_file("man/tilegrab.1"));
  for (std::string line; std::getline(page, line);) {
    if (!line.starts_with(".It ")) continue;
    std::istringstream words(line);
    std::string word;
    std::string previous;
    while (words >> word) {
      if (previous == "Fl") options.insert("-" + word);
      previous = word;
    }
  }
  return options;
}

// The options of the README's option table: the words in backquotes of
// each row's first cell.
Spellings readme_options() {
  Spellings options;
  std::istringstream readme(source_file("README.md"));
  bool in_section = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) in_section = line == "## Options";
    if (!in_section || !line.starts_with("| ")) continue;
    std::string_view cell = std::string_view(line).substr(2);
    cell = cell.substr(0, cell.find('|'));
    for (std::size_t open = cell.find('`'); open != std::string_view::npos;
         open = cell.find('`', open + 1)) {
      std::size_t close = cell.find('`', open + 1);
      if (close == std::string_view::npos) break;
      std::string_view quoted = cell.substr(open + 1, close - open - 1);
      if (quoted.starts_with('-')) options.emplace(quoted);
      open = close;
    }
  }
  return options;
}

Spellings row_spellings(std::span<const OptionRow> rows) {
  Spellings all;
  for (const OptionRow& row : rows) {
    std::istringstream words{std::string(row.spellings)};
    for (std::string word; words >> word;) all.insert(word);
  }
  return all;
}

const Edition* const kEditions[] = {&direct_edition(), &scrape_edition()};

TEST(OptionDocs, TheDocumentsListOptions) {
  // A list read as empty would let every check below pass.
  EXPECT_FALSE(manual_options().empty());
  EXPECT_FALSE(readme_options().empty());
  for (const Edition* e : kEditions)
    EXPECT_FALSE(option_words(e->usage).empty()) << e->name;
}

TEST(OptionDocs, EverySpellingOfARowIsDocumented) {
  const Spellings manual = manual_options();
  const Spellings readme = readme_options();
  for (const Edition* e : kEditions) {
    const Spellings help = option_words(e->usage);
    for (std::span<const OptionRow> rows : {shared_options(), e->options}) {
      for (const std::string& spelling : row_spellings(rows)) {
        if (help.contains(spelling)) continue;
        EXPECT_TRUE(manual.contains(spelling))
            << e->name << " " << spelling
            << ": not in the help texts, so man/tilegrab.1 lists it";
        EXPECT_TRUE(readme.contains(spelling))
            << e->name << " " << spelling
            << ": not in the help texts, so README.md's option table lists it";
      }
    }
  }
}

TEST(OptionDocs, EveryDocumentedOptionIsARow) {
  Spellings rows = row_spellings(shared_options());
  for (const Edition* e : kEditions) rows.merge(row_spellings(e->options));
  for (const std::string& option : manual_options())
    EXPECT_TRUE(rows.contains(option))
        << option << ": man/tilegrab.1 lists it, no row spells it";
  for (const std::string& option : readme_options())
    EXPECT_TRUE(rows.contains(option))
        << option << ": README.md lists it, no row spells it";
}

TEST(OptionDocs, TheHelpTextsShowOnlyTheirEditionsOptions) {
  for (const Edition* e : kEditions) {
    Spellings rows = row_spellings(shared_options());
    rows.merge(row_spellings(e->options));
    for (const std::string& word : option_words(e->usage))
      EXPECT_TRUE(rows.contains(word))
          << e->name << " " << word << ": \"-h\" shows it, no row spells it";
  }
}

// The lines after "Long options:", each split into its options (the words
// before the column of descriptions) and its description.
struct LongLine {
  std::string line;
  Spellings options;
  std::string description;
};

std::vector<LongLine> long_lines(const Edition& edition) {
  std::vector<LongLine> lines;
  std::istringstream text(long_option_lines(edition));
  std::string line;
  std::getline(text, line);
  EXPECT_EQ(line, "");
  std::getline(text, line);
  EXPECT_EQ(line, "Long options:");
  while (std::getline(text, line)) {
    LongLine l{line, {}, ""};
    std::size_t gap = line.find("  ", 2);
    std::string left = line.substr(2, gap == std::string::npos ? 0 : gap - 2);
    if (gap != std::string::npos)
      l.description = line.substr(line.find_first_not_of(' ', gap));
    std::istringstream words(left);
    for (std::string word; words >> word;) {
      if (word.ends_with(",")) word.pop_back();
      if (word.starts_with("--")) l.options.insert(word);
    }
    lines.push_back(l);
  }
  return lines;
}

TEST(OptionDocs, LongHelpGivesEveryLongSpellingOneLine) {
  for (const Edition* e : kEditions) {
    Spellings long_spellings;
    for (std::span<const OptionRow> rows : {shared_options(), e->options})
      for (const std::string& spelling : row_spellings(rows))
        if (spelling.starts_with("--")) long_spellings.insert(spelling);
    ASSERT_FALSE(long_spellings.empty());
    Spellings listed;
    std::size_t column = 0;
    for (const LongLine& l : long_lines(*e)) {
      SCOPED_TRACE(l.line);
      // One line on a terminal of 80 columns, the descriptions in one
      // column.
      EXPECT_LE(l.line.size(), 79u);
      EXPECT_TRUE(l.line.starts_with("  --"));
      EXPECT_FALSE(l.options.empty());
      EXPECT_FALSE(l.description.empty());
      std::size_t at = l.line.size() - l.description.size();
      if (column == 0) column = at;
      EXPECT_EQ(at, column);
      for (const std::string& option : l.options)
        EXPECT_TRUE(listed.insert(option).second) << option << " twice";
    }
    EXPECT_EQ(listed, long_spellings) << e->name;
  }
}

// The documents' long options are the ones --help lists.
TEST(OptionDocs, TheManualListsTheLongOptionsOfHelp) {
  Spellings manual_long;
  for (const std::string& option : manual_options())
    if (option.starts_with("--") && option != "--") manual_long.insert(option);
  Spellings listed;
  for (const Edition* e : kEditions)
    for (const LongLine& l : long_lines(*e))
      listed.insert(l.options.begin(), l.options.end());
  EXPECT_EQ(manual_long, listed);
}

}  // namespace
}  // namespace tilegrab
