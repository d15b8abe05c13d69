#include "tools/companion/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace companion {
namespace {

struct Settings {
  bool quick = false;
  bool loud = false;
  std::string name;
  std::string format;
};

const OptionRow<Settings> kRows[] = {
    {'q', false, "be quick",
     [](const std::string&, Settings* s, std::string*) {
       s->quick = true;
       return true;
     }},
    {'l', false, nullptr,
     [](const std::string&, Settings* s, std::string*) {
       s->loud = true;
       return true;
     }},
    {'n', true, "the name",
     [](const std::string& value, Settings* s, std::string* error) {
       if (value == "bad") {
         *error = "-n will not take 'bad'";
         return false;
       }
       s->name = value;
       return true;
     }},
    {'\0', true, "the format",
     [](const std::string& value, Settings* s, std::string*) {
       s->format = value;
       return true;
     },
     "--format"},
    {'v', false, nullptr,
     [](const std::string&, Settings* s, std::string*) {
       s->loud = true;
       return true;
     },
     "--verbose"},
};
const WordOption kWords[] = {
    {"--help", [](std::ostream& out) { out << "help text\n"; }},
};
const Program kProgram = {"prog", "usage: prog [-ql] [-n NAME] FILE\n"};

struct Case {
  std::vector<std::string> args;
  int status;            // -1: goes on
  size_t operands;       // where the operands begin, when it goes on
  std::string settings;  // quick, loud and name, when it goes on
  std::string out, err;  // what it printed
};

std::string shown(const Settings& s) {
  return std::string(s.quick ? "q" : "") + (s.loud ? "l" : "") + "[" + s.name +
         "]" + (s.format.empty() ? "" : "{" + s.format + "}");
}

TEST(ReadOptions, ReadsTheTableAsPosixUtilitiesDo) {
  const std::string usage = kProgram.usage;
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
      {{"-q", "--help", "-x"}, 0, 0, "", "help text\n", ""},
      {{"-x"}, 2, 0, "", "", "prog: unknown option -x\n" + usage},
      {{"-qx"}, 2, 0, "", "", "prog: unknown option -x\n" + usage},
      {{"--long"}, 2, 0, "", "", "prog: unknown option --long\n" + usage},
      {{"-q", "-n"}, 2, 0, "", "", "prog: option -n needs a value\n" + usage},
      {{"-n", "bad"}, 2, 0, "", "", "prog: -n will not take 'bad'\n" + usage},
      {{"--format", "kml", "file"}, -1, 2, "[]{kml}", "", ""},
      {{"--format=kml,map", "file"}, -1, 1, "[]{kml,map}", "", ""},
      {{"--format=", "file"}, -1, 1, "[]", "", ""},
      {{"--format", "--", "file"}, -1, 2, "[]{--}", "", ""},
      {{"--verbose", "-v", "file"}, -1, 2, "l[]", "", ""},
      {{"--format"},
       2,
       0,
       "",
       "",
       "prog: option --format needs a value\n" + usage},
      {{"--verbose=yes"},
       2,
       0,
       "",
       "",
       "prog: option --verbose takes no value\n" + usage},
      {{"--form", "kml"},
       2,
       0,
       "",
       "",
       "prog: unknown option --form\n" + usage},
      {{"--formats=kml"},
       2,
       0,
       "",
       "",
       "prog: unknown option --formats=kml\n" + usage},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& a : c.args) words += "'" + a + "' ";
    SCOPED_TRACE(words);
    Settings settings;
    std::ostringstream out, err;
    size_t operands = 99;
    const int status = read_options<Settings>(kProgram, kRows, kWords, c.args,
                                              &settings, out, err, &operands);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
    if (c.status < 0) {
      EXPECT_EQ(operands, c.operands);
      EXPECT_EQ(shown(settings), c.settings);
    }
  }
}

TEST(ReadOptions, HelpListsTheRowsThatHaveHelp) {
  std::ostringstream out;
  print_option_help<Settings>(kRows, out);
  EXPECT_EQ(out.str(),
            "  -q  be quick\n  -n  the name\n  --format  the format\n");
}

}  // namespace
}  // namespace companion
