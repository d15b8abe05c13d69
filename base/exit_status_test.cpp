// The exit statuses as base/exit_status.h defines them, held against the
// two tables a user reads them in: the manual page's EXIT STATUS section
// and README.md's "Exit statuses:" paragraph.  Each way round: every
// status of the enum is in both tables, and every status a table lists is
// in the enum.  The files are read from the source tree, which ctest names
// in TILEGRAB_SOURCE_DIR.
#include "base/exit_status.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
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

// Reading a line from its front.
struct Scan {
  std::string_view rest;

  void blanks() {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  bool word(std::string_view w) {
    if (!rest.starts_with(w)) return false;
    rest.remove_prefix(w.size());
    return true;
  }
  // The characters up to the first one that `in` refuses.
  template <class In>
  std::string_view run(In in) {
    std::size_t n = 0;
    while (n < rest.size() && in(static_cast<unsigned char>(rest[n]))) ++n;
    std::string_view taken = rest.substr(0, n);
    rest.remove_prefix(n);
    return taken;
  }
  std::optional<int> number() {
    std::string_view digits =
        run([](unsigned char c) { return std::isdigit(c); });
    if (digits.empty()) return std::nullopt;
    return std::stoi(std::string(digits));
  }
};

constexpr std::string_view kEnDash = "\xe2\x80\x93";

// The numbers "N", "N to M", "N–M" (with an en dash), "N , M" or "N/M"
// stand for; "to" and the dash take in every number between.
std::set<int> numbers_in(std::string_view text) {
  Scan scan{text};
  std::set<int> numbers;
  bool read = false;
  scan.blanks();
  if (std::optional<int> first = scan.number()) {
    read = true;
    numbers.insert(*first);
    scan.blanks();
    if (scan.word("to") || scan.word(kEnDash)) {
      scan.blanks();
      std::optional<int> last = scan.number();
      read = last.has_value();
      for (int n = *first + 1; last && n <= *last; ++n) numbers.insert(n);
    }
    while (read && (scan.word(",") || scan.word("/"))) {
      scan.blanks();
      std::optional<int> next = scan.number();
      read = next.has_value();
      if (next) numbers.insert(*next);
      scan.blanks();
    }
  }
  if (!read || !scan.rest.empty())
    ADD_FAILURE() << "a status that is no number: " << text;
  return numbers;
}

// The enumerators of ExitStatus, name to number, as the header writes
// them ("kName = N,", a comment after it or not).  Every other line of
// the enum must be blank or a comment, so that no status escapes this
// reading.
std::map<std::string, int> enum_statuses() {
  std::map<std::string, int> statuses;
  bool inside = false;
  for (const std::string& line : lines_of(source_file("base/exit_status.h"))) {
    if (line.starts_with("enum class ExitStatus")) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line == "};") break;
    Scan scan{line};
    scan.blanks();
    if (scan.rest.empty() || scan.rest.starts_with("//")) continue;
    std::string_view name =
        scan.run([](unsigned char c) { return std::isalnum(c) || c == '_'; });
    bool read = name.starts_with('k') && scan.word(" = ");
    std::optional<int> number = read ? scan.number() : std::nullopt;
    read = number && scan.word(",");
    scan.blanks();
    if (read && (scan.rest.empty() || scan.rest.starts_with("//")))
      statuses[std::string(name)] = *number;
    else
      ADD_FAILURE() << "a line of the enum that is no enumerator: " << line;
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
  std::set<int> numbers;
  std::istringstream parts(paragraph);
  for (std::string part; std::getline(parts, part, ';');) {
    // The status ends at the first blank after it: "10–13 a border ...".
    Scan scan{part};
    scan.blanks();
    numbers.merge(
        numbers_in(scan.run([](unsigned char c) { return c != ' '; })));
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
