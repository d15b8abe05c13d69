/*
 * Runs the option reader and the help printer on a small made-up program. Its two tables of rows
 * write into one Settings, and each case compares the status, both output streams, the index of
 * the first operand and the settings reached. The same expected help text serves the option cases
 * and the direct call of the printer.
 */
#include "tools/companion/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tilegrab {
namespace {

struct Settings {
  bool quick = false;
  bool loud = false;
  std::string name;
};

// The rows cover the kinds that the reader treats differently: flags that can be clustered, one
// without help, which the listing must leave out, and one with a value that it can refuse.
const LetterOptionRow<Settings> kRows[] = {
    {'q', false, "be quick",
     [](const std::string&, Settings& s, std::string&) {
       s.quick = true;
       return true;
     }},
    {'l', false, nullptr,
     [](const std::string&, Settings& s, std::string&) {
       s.loud = true;
       return true;
     }},
    {'n', true, "the name",
     [](const std::string& value, Settings& s, std::string& error) {
       if (value == "bad") {
         error = "-n will not take 'bad'";
         return false;
       }
       s.name = value;
       return true;
     }},
};
// Shares `name` with -n but refuses an empty value, so that "--name=" shows that an empty value
// reaches apply instead of the next word being taken.
const LongOptionRow<Settings> kLongRows[] = {
    {"--name", "NAME", "the name, in full",
     [](const std::string& value, Settings& s, std::string& error) {
       if (value.empty()) {
         error = "--name takes a name";
         return false;
       }
       s.name = value;
       return true;
     }},
};
const Program kProgram = {"prog", "usage: prog [-ql] [-n NAME] FILE\n",
                          "Does its job.\n", "9.8.7"};
// Letter rows come first in table order, then the long rows; -l is absent because its help is
// null.
const std::string kHelp =
    "usage: prog [-ql] [-n NAME] FILE\n"
    "       prog -h | --help | --version\n"
    "Does its job.\n"
    "  -q  be quick\n"
    "  -n  the name\n"
    "  --name NAME  the name, in full\n"
    "  -h, --help  print this text\n"
    "  --version   print the version\n";

struct Case {
  std::vector<std::string> args;
  int status;            // -1: goes on
  size_t operands;       // where the operands begin, when it goes on
  std::string settings;  // quick, loud and name, when it goes on
  std::string out, err;  // what it printed
};

// Puts the settings into one string, so that a case can state them briefly: -q with the name abc
// gives "q[abc]", and untouched settings give "[]".
std::string shown(const Settings& s) {
  return std::string(s.quick ? "q" : "") + (s.loud ? "l" : "") + "[" + s.name +
         "]";
}

TEST(ReadOptions, ReadsTheTableAsPosixUtilitiesDo) {
  const std::string usage = kProgram.usage;
  // In "-qnabc", q is applied, then n takes the rest of the word, "abc", and the operands begin at
  // 1. A value may look like an option: "-n", "-q", "file" sets the name to "-q" and leaves the
  // operands at 2. "--name=a=b" is split at the first '=' only. In "-q", "--help", "-x" the help
  // ends the reading before the unknown -x is seen.
  const Case cases[] = {
      {{"file"}, -1, 0, "[]", "", ""},
      {{"-q", "-l", "file"}, -1, 2, "ql[]", "", ""},
      {{"-ql", "file"}, -1, 1, "ql[]", "", ""},
      {{"-nabc", "file"}, -1, 1, "[abc]", "", ""},
      {{"-n", "-q", "file"}, -1, 2, "[-q]", "", ""},
      {{"-qnabc"}, -1, 1, "q[abc]", "", ""},
      {{"--", "-q"}, -1, 1, "[]", "", ""},
      {{"-", "-q"}, -1, 0, "[]", "", ""},
      {{}, -1, 0, "[]", "", ""},
      {{"-q", "--help", "-x"}, 0, 0, "", kHelp, ""},
      {{"-h"}, 0, 0, "", kHelp, ""},
      {{"-n", "x", "-h", "--version"}, 0, 0, "", kHelp, ""},
      {{"--version", "-h"}, 0, 0, "", "prog 9.8.7\n", ""},
      // Only the whole words: a value, an operand or a cluster is none.
      {{"-n", "-h", "file"}, -1, 2, "[-h]", "", ""},
      {{"file", "-h"}, -1, 0, "[]", "", ""},
      {{"-qh"}, 2, 0, "", "", "prog: unknown option -h\n" + usage},
      {{"--", "--help"}, -1, 1, "[]", "", ""},
      {{"-x"}, 2, 0, "", "", "prog: unknown option -x\n" + usage},
      {{"-qx"}, 2, 0, "", "", "prog: unknown option -x\n" + usage},
      {{"--long"}, 2, 0, "", "", "prog: unknown option --long\n" + usage},
      {{"-q", "-n"}, 2, 0, "", "", "prog: option -n needs a value\n" + usage},
      {{"-n", "bad"}, 2, 0, "", "", "prog: -n will not take 'bad'\n" + usage},
      {{"--name", "abc", "file"}, -1, 2, "[abc]", "", ""},
      {{"--name=a=b", "-q", "file"}, -1, 2, "q[a=b]", "", ""},
      {{"--name", "-q", "file"}, -1, 2, "[-q]", "", ""},
      {{"--name"}, 2, 0, "", "", "prog: option --name needs a value\n" + usage},
      {{"--name="}, 2, 0, "", "", "prog: --name takes a name\n" + usage},
      {{"--names=x"}, 2, 0, "", "", "prog: unknown option --names\n" + usage},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& a : c.args) words += "'" + a + "' ";
    SCOPED_TRACE(words);
    Settings settings;
    // The start value of 99 is no expected index, so a reader that returned -1 without setting
    // `operands` would fail the comparison.
    std::ostringstream out, err;
    size_t operands = 99;
    // Settings is named because the arrays reach the span parameters by conversion, from which a
    // template argument cannot be deduced.
    const int status = read_options<Settings>(kProgram, kRows, c.args, settings,
                                              out, err, operands, kLongRows);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    // The operands and settings count only when the program goes on; after help or a mistake,
    // earlier options may already have been applied.
    if (c.status < 0) {
      EXPECT_EQ(operands, c.operands);
      EXPECT_EQ(shown(settings), c.settings);
    }
  }
}

TEST(ReadOptions, HelpListsTheRowsThatHaveHelp) {
  std::ostringstream out;
  print_help<Settings>(kProgram, kRows, kLongRows, out);
  EXPECT_EQ(out.str(), kHelp);
}

}  // namespace
}  // namespace tilegrab
