// The exit statuses as base/exit_status.h defines them, held against the
// two tables a user reads them in: the manual page's EXIT STATUS section
// and README.md's "Exit statuses:" paragraph.  Each way round: every
// status of the enum is in both tables, and every status a table lists is
// in the enum.  The files are read from the source tree, which ctest names
// in TILEGRAB_SOURCE_DIR.
#include "base/exit_status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tilegrab {
namespace {

std::string source_file(const std::string& name) {
  const char* dir = std::getenv("TILEGRAB_SOURCE_DIR");
  EXPECT_NE(dir, nullptr) << "TILEGRAB_SOURCE_DIR names no source tree";
  if (dir == nullptr) return "";
  std::ifstream in(std::string(dir) + "/" + name);
  EXPECT_TRUE(in) << "cannot read " << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The numbers "N", "N to M", "N–M" (with an en dash) or "N , M" and "N/M"
// stand for; "to" and the dash take in every number between.
std::set<int> numbers_in(const std::string& text) {
  static const std::regex range(R"(^(\d+)\s*(?:to|\xe2\x80\x93)\s*(\d+)$)");
  static const std::regex list(R"(^\d+(?:\s*[,/]\s*\d+)*$)");
  std::smatch m;
  std::set<int> numbers;
  if (std::regex_match(text, m, range)) {
    for (int n = std::stoi(m[1]); n <= std::stoi(m[2]); ++n) numbers.insert(n);
  } else if (std::regex_match(text, list)) {
    static const std::regex number(R"(\d+)");
    for (std::sregex_iterator i(text.begin(), text.end(), number), end;
         i != end; ++i)
      numbers.insert(std::stoi(i->str()));
  } else {
    ADD_FAILURE() << "a status that is no number: " << text;
  }
  return numbers;
}

// The enumerators of ExitStatus, name to number, as the header writes
// them.  Every line of the enum must be an enumerator with its number or
// a comment, so that no status escapes this reading.
std::map<std::string, int> enum_statuses() {
  static const std::regex enumerator(R"(^\s*(k\w+) = (\d+),(\s*//.*)?$)");
  static const std::regex comment(R"(^\s*(//.*)?$)");
  std::map<std::string, int> statuses;
  bool inside = false;
  for (const std::string& line : lines_of(source_file("base/exit_status.h"))) {
    if (line.starts_with("enum class ExitStatus")) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line == "};") break;
    std::smatch m;
    if (std::regex_match(line, m, enumerator))
      statuses[m[1]] = std::stoi(m[2]);
    else
      EXPECT_TRUE(std::regex_match(line, comment))
          << "a line of the enum that is no enumerator: " << line;
  }
  return statuses;
}

std::set<int> numbers_of(const std::map<std::string, int>& statuses) {
  std::set<int> numbers;
  for (const auto& [name, number] : statuses) numbers.insert(number);
  return numbers;
}

// The ".It" tags of the manual page's EXIT STATUS list.
std::set<int> manual_statuses() {
  std::set<int> numbers;
  bool inside = false;
  for (const std::string& line : lines_of(source_file("man/tilegrab.1"))) {
    if (line.starts_with(".Sh ")) inside = line == ".Sh EXIT STATUS";
    if (inside && line.starts_with(".It "))
      numbers.merge(numbers_in(line.substr(4)));
  }
  return numbers;
}

// The paragraph that begins "Exit statuses:", one status (or a range, or
// two) at the head of each part between semicolons.
std::set<int> readme_statuses() {
  std::string paragraph;
  bool inside = false;
  for (const std::string& line : lines_of(source_file("README.md"))) {
    if (line.starts_with("Exit statuses:")) inside = true;
    if (!inside) continue;
    if (line.empty()) break;
    paragraph += line + " ";
  }
  EXPECT_FALSE(paragraph.empty()) << "README.md has no \"Exit statuses:\"";
  paragraph.erase(0, std::string("Exit statuses:").size());
  static const std::regex head(
      R"(^\s*(\d+(?:\s*(?:\xe2\x80\x93|/)\s*\d+)?)\s)");
  std::set<int> numbers;
  std::istringstream parts(paragraph);
  for (std::string part; std::getline(parts, part, ';');) {
    std::smatch m;
    if (std::regex_search(part, m, head))
      numbers.merge(numbers_in(m[1]));
    else
      ADD_FAILURE() << "a part without its status: " << part;
  }
  return numbers;
}

TEST(ExitStatus, EnumIsReadFromItsHeader) {
  // The reading of the header knows the enum the compiler knows.
  const std::map<std::string, int> statuses = enum_statuses();
  const std::map<std::string, int> some = {
      {"kDone", static_cast<int>(ExitStatus::kDone)},
      {"kUnknownOption", static_cast<int>(ExitStatus::kUnknownOption)},
      {"kTooManyTiles", static_cast<int>(ExitStatus::kTooManyTiles)},
      {"kMapsDirectoryInUse",
       static_cast<int>(ExitStatus::kMapsDirectoryInUse)},
      {"kSomeTilesFailed", static_cast<int>(ExitStatus::kSomeTilesFailed)},
      {"kTerminated", static_cast<int>(ExitStatus::kTerminated)},
  };
  for (const auto& [name, number] : some) {
    ASSERT_EQ(statuses.count(name), 1u) << name;
    EXPECT_EQ(statuses.at(name), number) << name;
  }
}

TEST(ExitStatus, ManualPageListsEveryStatusAndNoOther) {
  EXPECT_EQ(manual_statuses(), numbers_of(enum_statuses()));
}

TEST(ExitStatus, ReadmeListsEveryStatusAndNoOther) {
  EXPECT_EQ(readme_statuses(), numbers_of(enum_statuses()));
}

TEST(ExitStatus, RangesAndListsOfTheTables) {
  const struct {
    const char* text;
    std::set<int> numbers;
  } cases[] = {
      {"7", {7}},
      {"10 to 13", {10, 11, 12, 13}},
      {"10\xe2\x80\x93"
       "13",
       {10, 11, 12, 13}},
      {"130 , 143", {130, 143}},
      {"130/143", {130, 143}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numbers_in(c.text), c.numbers) << c.text;
}

}  // namespace
}  // namespace tilegrab
