/*
 * Runs the command-line templates on a small made-up program, with string streams in place of its
 * output. The option rows fill a Settings, and work() acts on it, so the arguments themselves
 * choose the returned status or make the work throw. work() also appends what it was given to
 * g_seen, which is how a test tells whether the work ran; since that string is shared, a test that
 * checks it clears it first.
 */
#include "tools/companion/maps_dir_program.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tilegrab {
namespace {

struct Settings {
  std::string maps_dir;
  std::string name;
  int status = 0;          // what the work returns
  bool exhausted = false;  // the work runs out of memory
};

const LetterOptionRow<Settings> kRows[] = {
    {'n', true, "the name",
     [](const std::string& value, Settings& s, std::string&) {
       s.name = value;
       return true;
     }},
    {'x', false, nullptr,
     [](const std::string&, Settings& s, std::string&) {
       s.exhausted = true;
       return true;
     }},
};
const LongOptionRow<Settings> kLongRows[] = {
    {"--status", "N", "what the work returns",
     [](const std::string& value, Settings& s, std::string& error) {
       // std::stoi throws on an empty string, so that value is refused here. Returning false with
       // `error` set makes it a command-line mistake: status 2, the message and the usage text.
       if (value.empty()) {
         error = "--status takes a number";
         return false;
       }
       s.status = std::stoi(value);
       return true;
     }},
};

// What the work saw, in the order it ran.
std::string g_seen;

int work(const Settings& settings, std::ostream& out, std::ostream& err) {
  // Recorded before the throw, so a run that exhausts memory still shows that the work had begun.
  g_seen += settings.maps_dir + "[" + settings.name + "]";
  if (settings.exhausted) throw std::bad_alloc();
  out << "done\n";
  err << "a problem\n";
  return settings.status;
}

const MapsDirProgram<Settings> kProgram = {
    {"prog", "usage: prog [-n NAME] MAPS_DIR\n", "Does its job.\n", "1.2"},
    kRows,
    kLongRows,
    work,
    "out of memory; try less"};

TEST(MapsDirProgram, ReadsOneMapsDirectoryAndEndsAsItsWorkDoes) {
  const std::string usage = "usage: prog [-n NAME] MAPS_DIR\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string seen;  // what the work was given; "": it did not run
    std::string out, err;
  };
  // After "--" the argument "-maps" is the directory, not an option. "--version" ends the run with
  // 0 before the work, even with a directory named.
  const Case cases[] = {
      {{"maps"}, 0, "maps[]", "done\n", "a problem\n"},
      {{"-n", "x", "--status=3", "maps"},
       3,
       "maps[x]",
       "done\n",
       "a problem\n"},
      {{"--", "-maps"}, 0, "-maps[]", "done\n", "a problem\n"},
      {{"-x", "maps"}, 1, "maps[]", "", "prog: out of memory; try less\n"},
      {{"--version", "maps"}, 0, "", "prog 1.2\n", ""},
      {{}, 2, "", "", "prog: no maps directory named\n" + usage},
      {{"a", "b"},
       2,
       "",
       "",
       "prog: one maps directory only, not also 'b'\n" + usage},
      {{"--status=", "maps"},
       2,
       "",
       "",
       "prog: --status takes a number\n" + usage},
      {{"-q", "maps"}, 2, "", "", "prog: unknown option -q\n" + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    g_seen.clear();
    std::ostringstream out, err;
    EXPECT_EQ(run(kProgram, c.args, out, err), c.status);
    EXPECT_EQ(g_seen, c.seen);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST(MapsDirProgram, CommandLineFillsTheSettingsWithoutTheWork) {
  Settings settings;
  std::ostringstream out, err;
  g_seen.clear();
  // -1 means that the program goes on, so it cannot be mistaken for an exit status. "-nfar" gives
  // the value joined to its letter.
  EXPECT_EQ(parse_command_line(kProgram, {"-nfar", "dir"}, settings, out, err),
            -1);
  EXPECT_EQ(settings.maps_dir, "dir");
  EXPECT_EQ(settings.name, "far");
  EXPECT_EQ(g_seen, "");
  EXPECT_EQ(out.str() + err.str(), "");
}

TEST(MapsDirProgram, FailNamesTheProgramAndEndsWithOne) {
  std::ostringstream err;
  EXPECT_EQ(fail(kProgram.program, err, "cannot read it; try again"), 1);
  EXPECT_EQ(err.str(), "prog: cannot read it; try again\n");
}

}  // namespace
}  // namespace tilegrab
