#include "app/options.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/driver.h"
#include "build_settings.h"
#include "editions/edition.h"
#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

using testing::kReturned;  // the parser returned instead of ending the run

// What one command line left behind. The settings are filled in place, so after a refusal or a
// help text they still show what the options before it had set.
struct Parsed {
  RunRequest settings;
  std::string out;
  std::string err;
  // Either kReturned, when the parser came back to its caller, or the exit status with which it
  // ended the run.
  int status = kReturned;
};

// Runs one command line from start to end. The pointers in argv borrow the text of args, which
// outlives the call, and "tilegrab" takes slot 0 because the parser reads from index 1.
Parsed parse(const Edition& edition, const std::vector<std::string>& args) {
  std::vector<const char*> argv{"tilegrab"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  Parsed p;
  p.settings = start_request(edition);
  testing::FakeWorld world;
  // The parser ends a run from deep inside an option handler, so it is called through
  // ended_with(), which turns that end into a status the test can compare.
  p.status = testing::ended_with([&] {
    parse_options(static_cast<int>(argv.size()), argv.data(), edition,
                  p.settings, world);
  });
  // The text is copied out because the fake world lives only as long as this call.
  p.out = world.out;
  p.err = world.err;
  return p;
}

// Both editions, for the tests of behaviour they share. A test that loops over this array also
// shows that an edition's own rows do not get in the way of the shared ones.
const Edition* const kEditions[] = {&direct_edition(), &scrape_edition()};

// Every spelling of an edition's table, shared rows and its own.
std::vector<std::string_view> spellings(const Edition& edition) {
  // The views point into the rows' own text; nothing is copied.
  std::vector<std::string_view> all;
  for (std::span<const OptionRow> rows : {shared_options(), edition.options}) {
    for (const OptionRow& row : rows) {
      std::string_view rest = row.spellings;
      while (!rest.empty()) {
        // For "-c -C" the first round finds the blank at 2, stores "-c" and leaves "-C". The
        // second finds none, so substr() with npos takes all that is left and the rest becomes
        // empty, which ends the loop.
        std::size_t blank = rest.find(' ');
        all.push_back(rest.substr(0, blank));
        rest = blank == std::string_view::npos ? "" : rest.substr(blank + 1);
      }
    }
  }
  return all;
}

// find_option() gives the first match and looks at the shared rows before the edition's own, so a
// spelling used twice would silently hide the later row. Counting the matches in both tables is
// what reveals such a clash.
TEST(OptionTable, EachSpellingNamesOneRow) {
  for (const Edition* e : kEditions) {
    for (std::string_view spelling : spellings(*e)) {
      const OptionRow* row = find_option(spelling, *e);
      ASSERT_NE(row, nullptr) << e->name << " " << spelling;
      int rows = 0;
      for (std::span<const OptionRow> table : {shared_options(), e->options})
        for (const OptionRow& r : table) rows += r.spelled(spelling) ? 1 : 0;
      // The count must be exactly 1: the spelling came from one of these rows, and a second match
      // would be a row that can never be reached by it.
      EXPECT_EQ(rows, 1) << e->name << " " << spelling;
    }
  }
}

TEST(OptionTable, EditionsSpellTheirOwnOptions) {
  const Edition& d = direct_edition();
  const Edition& s = scrape_edition();
  // Rows are compared by address. Both editions search the same shared array, so an equal pointer
  // means the very same row, even across editions.
  EXPECT_EQ(find_option("-elo", d), find_option("--end-lon", s));
  EXPECT_EQ(find_option("-si", d), nullptr);
  EXPECT_NE(find_option("-si", s), nullptr);
  // Both editions know "-r", but each through a row of its own. "-R" goes different ways too: it
  // is another spelling of "-si" in the scrape edition and of "-r" in the direct one.
  EXPECT_NE(find_option("-r", d), find_option("-r", s));
  EXPECT_EQ(find_option("-R", s), find_option("-si", s));
  EXPECT_EQ(find_option("-R", d), find_option("-r", d));
}

// One command line that must be refused, with the whole of standard output and the exit status it
// must leave. Text printed before the refusal would count as a mismatch.
struct Refusal {
  std::vector<std::string> args;
  std::string out;
  int status;
};

// Spellings match exactly: case counts, "=value" is not split off, and a bare value is taken for
// an unknown option. In the row "-x -h" the refusal of the first argument comes before the help is
// ever reached.
TEST(ParseOptions, RefusalsInBothEditions) {
  // One character more than each limit allows: 147 for the maps directory and 397 for a wget
  // value. The prefix in the table, "a" to "s", has 19 characters where 18 are allowed.
  const std::string long_dir(148, 'd');
  const std::string long_param(398, 'c');
  const Refusal cases[] = {
      {{"-LA", "47"}, "\n*** Unknow parameter: -LA\n", 4},
      {{"-la=47"}, "\n*** Unknow parameter: -la=47\n", 4},
      {{"--slat", "1"}, "\n*** Unknow parameter: --slat\n", 4},
      {{"-WLd"}, "\n*** Unknow parameter: -WLd\n", 4},
      {{"--list=all"}, "\n*** Unknow parameter: --list=all\n", 4},
      {{"-version"}, "\n*** Unknow parameter: -version\n", 4},
      {{"47"}, "\n*** Unknow parameter: 47\n", 4},
      {{""}, "\n*** Unknow parameter: \n", 4},
      {{"-x", "-h"}, "\n*** Unknow parameter: -x\n", 4},
      {{"-md", long_dir}, "\n*** Maps directory path too long.\n", 5},
      {{"-P", "abcdefghijklmnopqrs"}, "\n*** File prefix too long.\n", 6},
      {{"-f", "D"}, "\n*** Bad format switch. Use -f Dd or -f DM.\n", 7},
      {{"-f", "x"}, "\n*** Bad format switch. Use -f Dd or -f DM.\n", 7},
      {{"-f", "DX"}, "\n*** Bad format switch. Use -f Dd or -f DM.\n", 7},
      {{"-f", ""}, "\n*** Bad format switch. Use -f Dd or -f DM.\n", 7},
      {{"-c", long_param}, "\n*** Maps directory path too long.\n", 8},
      {{"-la"}, "\n*** Missing value for option: -la\n", 4},
      {{"-p", "-md"}, "\n*** Missing value for option: -md\n", 4},
      {{"-R"}, "\n*** Missing value for option: -R\n", 4},
  };
  for (const Edition* e : kEditions)
    for (const Refusal& c : cases) {
      Parsed p = parse(*e, c.args);
      EXPECT_EQ(p.status, c.status) << e->name << " " << c.args[0];
      EXPECT_EQ(p.out, c.out) << e->name << " " << c.args[0];
    }
}

// The other side of the limits tested above. The length is checked on the value as given, so a
// directory of 147 characters passes and then grows to 148 with its slash, and a wget word of 397
// is stored as 398 with its blank.
TEST(ParseOptions, LengthLimitsAcceptTheLongestValue) {
  for (const Edition* e : kEditions) {
    Parsed p = parse(*e, {"-md", std::string(147, 'd'), "-P",
                          std::string(18, 'p'), "-C", std::string(397, 'c')});
    EXPECT_EQ(p.status, kReturned) << e->name;
    EXPECT_EQ(p.settings.maps_dir, std::string(147, 'd') + "/");
    EXPECT_EQ(p.settings.tile_prefix, std::string(18, 'p'));
    EXPECT_EQ(p.settings.extra_wget_args, std::string(397, 'c') + " ");
  }
}

TEST(ParseOptions, ValuesAreReadAsNumbersIntegersAndWords) {
  for (const Edition* e : kEditions) {
    // The value "47.5abc" is read up to the first character that cannot belong to the number, and
    // "0x1000" is read as hexadecimal, 4096. The "-1" after "-lo" is taken as the value without
    // being looked up as an option.
    Parsed p = parse(*e, {"-la", "47.5abc", "-lo", "-1", "-sla", "1", "-ela",
                          "2", "-slo", "3", "-elo", "4", "-sc", "0x1000"});
    ASSERT_EQ(p.status, kReturned);
    EXPECT_EQ(p.settings.centre_lat, 47.5);
    EXPECT_EQ(p.settings.centre_lon, -1.0);
    EXPECT_EQ(p.settings.start_lat, 1.0);
    EXPECT_EQ(p.settings.end_lat, 2.0);
    EXPECT_EQ(p.settings.start_lon, 3.0);
    EXPECT_EQ(p.settings.end_lon, 4.0);
    EXPECT_EQ(p.settings.requested_scale, 4096);
    EXPECT_EQ(p.out, "");

    // The long names write the same settings; a later value wins.
    p = parse(*e, {"--start-lat", "5", "--end-lat", "6", "--start-lon", "7",
                   "--end-lon", "8", "-sla", "9"});
    // "-sla" and "--start-lat" are spellings of one row, so the 9 given last replaces the 5.
    EXPECT_EQ(p.settings.start_lat, 9.0);
    EXPECT_EQ(p.settings.end_lat, 6.0);
    EXPECT_EQ(p.settings.start_lon, 7.0);
    EXPECT_EQ(p.settings.end_lon, 8.0);

    // Unreadable values leave what was there.
    p = parse(*e, {"-la", "north", "-sc", "big", "-sla", ""});
    // The scan leaves its target alone when it reads nothing, so the fields keep what
    // start_request() put there: kUnset for the coordinates and 3000000 for the scale.
    EXPECT_EQ(p.settings.centre_lat, kUnset);
    EXPECT_EQ(p.settings.start_lat, kUnset);
    EXPECT_EQ(p.settings.requested_scale, 3000000);
    p = parse(*e, {"-sc", "99999999999"});
    // A number too large for the field is clamped to the largest int instead of wrapping round.
    EXPECT_EQ(p.settings.requested_scale, 2147483647);
  }
}

// An "-a" command line and the two sides it must leave, in kilometres. kUnset stands for a side
// that no value reached.
struct AreaCase {
  std::vector<std::string> args;
  double east_west;
  double north_south;
};

TEST(ParseOptions, AreaSizes) {
  // Only the first "x" is turned into a blank, so "1x2x3" gives 1 and 2 and stops at the second
  // "x". Without an "x" the second side is copied from the first even if nothing was read: after
  // "10x20", "none" leaves 10 in place and copies it, giving 10 and 10. With "3000x" only the
  // first side is written, so an earlier 10 survives as the second.
  const AreaCase cases[] = {
      {{"-a", "3000"}, 3000, 3000},
      {{"-a", "3000x2000"}, 3000, 2000},
      {{"-a", "3000X2000"}, 3000, 3000},  // upper-case X is no separator
      {{"-a", "3000x"}, 3000, kUnset},
      {{"-a", "x2000"}, 2000, kUnset},  // the x is a blank: one number
      {{"-a", "nox"}, kUnset, kUnset},
      {{"-a", "none"}, kUnset, kUnset},
      {{"-a", "1x2x3"}, 1, 2},
      {{"-a", "10", "-a", "3000x"}, 3000, 10},
      {{"-a", "10", "-a", "none"}, 10, 10},
      {{"-a", "10x20", "-a", "none"}, 10, 10},  // no x: sizes made equal
  };
  for (const Edition* e : kEditions)
    for (const AreaCase& c : cases) {
      Parsed p = parse(*e, c.args);
      EXPECT_EQ(p.settings.area_east_west_km, c.east_west) << c.args.back();
      EXPECT_EQ(p.settings.area_north_south_km, c.north_south) << c.args.back();
    }
}

// A command line for "-md" or "-P" and both fields it must leave, so that each row also shows that
// the other option's field kept its default.
struct WordOptionCase {
  std::vector<std::string> args;
  std::string maps_dir;
  std::string prefix;
};

TEST(ParseOptions, MapsDirectoryAndPrefix) {
  // A slash is added only where the word does not end in one, so "tiles" and "tiles/" come out
  // alike. A blank value reads no word and leaves "maps/", which has its slash already. The walk
  // takes the argument after "-P" unseen, which is why "-h" becomes a prefix and prints no help.
  const WordOptionCase cases[] = {
      {{"-md", "tiles"}, "tiles/", "m"},
      {{"-md", "tiles/"}, "tiles/", "m"},
      {{"-md", "."}, "./", "m"},
      {{"-md", "my maps"}, "my/", "m"},
      {{"-md", "a/long/path", "-md", "."}, "./", "m"},
      {{"-md", " "}, "maps/", "m"},
      {{"-P", "-h"}, "maps/", "-h"},  // a value is never an option
      {{"-P", "x y"}, "maps/", "x"},
      {{"-P", ""}, "maps/", "m"},
  };
  for (const Edition* e : kEditions)
    for (const WordOptionCase& c : cases) {
      Parsed p = parse(*e, c.args);
      EXPECT_EQ(p.status, kReturned);
      // The value of the row's first option labels the failure; each row has at least two
      // arguments.
      EXPECT_EQ(p.settings.maps_dir, c.maps_dir) << c.args[1];
      EXPECT_EQ(p.settings.tile_prefix, c.prefix) << c.args[1];
    }
}

// Values are read as ever; what was left unread is named on standard
// error, one line per value.
TEST(ParseOptions, ValuesReadOnlyInPartAreWarnedAbout) {
  // The err field is the whole of standard error, so a second warning would fail the row. "10x5km"
  // is scanned in a copy with its "x" blanked; 4 characters are used, and the warning cuts the
  // original value there, which shows "10x5" and "km". The row with 8.5 adds "-f Dd" because the
  // note about degrees and minutes would otherwise follow on the same stream.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-la", "47,5"},
       "tilegrab: warning: -la \"47,5\" is read as \"47\"; the rest, \",5\", "
       "is ignored.\n"},
      {{"-a", "10km"},
       "tilegrab: warning: -a \"10km\" is read as \"10\"; the rest, \"km\", "
       "is ignored.\n"},
      {{"-a", "10x5km"},
       "tilegrab: warning: -a \"10x5km\" is read as \"10x5\"; the rest, "
       "\"km\", is ignored.\n"},
      {{"-sc", "300k"},
       "tilegrab: warning: -sc \"300k\" is read as \"300\"; the rest, \"k\", "
       "is ignored.\n"},
      {{"-md", "my maps/"},
       "tilegrab: warning: -md \"my maps/\" is read as \"my\"; the rest, \" "
       "maps/\", is ignored.\n"},
      {{"-P", "x y"},
       "tilegrab: warning: -P \"x y\" is read as \"x\"; the rest, \" y\", is "
       "ignored.\n"},
      {{"--end-lon", " 8.5 deg", "-f", "Dd"},
       "tilegrab: warning: --end-lon \" 8.5 deg\" is read as \"8.5\"; the "
       "rest, \" deg\", is ignored.\n"},
      {{"-sc", "big"},
       "tilegrab: warning: -sc \"big\": nothing of it could be read, so the "
       "option is ignored.\n"},
      // Read whole, trailing blanks included: nothing to say.
      {{"-la", "47 ", "-sc", "0x1000", "-a", "3x4", "-md", " t ", "-P", "p"},
       ""},
      {{"-f", "Dd", "-la", "47.5", "-lo", "-8.25"}, ""},
  };
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e->name) + " " + c.args[1]);
      Parsed p = parse(*e, c.args);
      EXPECT_EQ(p.status, kReturned);
      EXPECT_EQ(p.err, c.err);
      // Warnings go to standard error alone; standard output stays as it would be for a clean
      // value.
      EXPECT_EQ(p.out, "");
    }
  // Still read as ever.
  Parsed p = parse(direct_edition(), {"-la", "47,5", "-a", "10km", "-sc",
                                      "300k", "-md", "my maps/"});
  // A warning changes nothing in the reading: the part quoted as read is the part stored.
  EXPECT_EQ(p.settings.centre_lat, 47.0);
  EXPECT_EQ(p.settings.area_east_west_km, 10.0);
  EXPECT_EQ(p.settings.requested_scale, 300);
  EXPECT_EQ(p.settings.maps_dir, "my/");
}

// Each warning stays one line whatever the value holds: control
// characters are shown escaped, other bytes as given.
TEST(ParseOptions, WarningsShowControlCharactersEscaped) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-lo", "8\377\n\377.15"},
       "tilegrab: warning: -lo \"8\377\\n\377.15\" is read as \"8\"; the "
       "rest, \"\377\\n\377.15\", is ignored.\n"},
      {{"-md", "\tmy\x1b[2J\x7f\vmaps"},
       "tilegrab: warning: -md \"\tmy\\x1b[2J\\x7f\\x0bmaps\" is read as "
       "\"my\\x1b[2J\\x7f\"; the rest, \"\\x0bmaps\", is ignored.\n"},
      {{"-sc", "\r\n"},
       "tilegrab: warning: -sc \"\\x0d\\n\": nothing of it could be read, so "
       "the option is ignored.\n"},
      {{"-c", "-q\n\x01x"},
       "tilegrab: warning: -c \"-q\\n\\x01x\" is read as \"-q\"; the rest, "
       "\"\\n\\x01x\", is ignored. To give wget several words, give each "
       "its own -c: -c -q -c \\x01x.\n"},
  };
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e->name) + " " + c.args[0]);
      Parsed p = parse(*e, c.args);
      EXPECT_EQ(p.status, kReturned);
      EXPECT_EQ(p.err, c.err);
      EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1);
    }
}

TEST(ParseOptions, AFractionInDegreesAndMinutesIsNotedOnce) {
  // The digits after the point count as minutes: 47.5 is 47 degrees and 0.5 * 100 = 50 minutes.
  // For -8.3015 the whole part is cut toward zero to -8, and the absolute remainder gives 30.15
  // minutes. In the first row 8.3 has a fraction too, but the note stops at the first such
  // coordinate, and "-la" is looked at before "-lo".
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-la", "47.5", "-lo", "8.3"},
       "tilegrab: note: -la 47.5 is read as degrees and minutes (DD.MMmm), "
       "47 degrees 50 minutes; -f Dd reads decimal degrees.\n"},
      {{"-sla", "47", "-ela", "48", "-slo", "-8.3015", "-elo", "9"},
       "tilegrab: note: -slo -8.3015 is read as degrees and minutes "
       "(DD.MMmm), -8 degrees 30.15 minutes; -f Dd reads decimal "
       "degrees.\n"},
      {{"-la", "47", "-lo", "8"}, ""},
      // The notation counts wherever it stands.
      {{"-la", "47.5", "-f", "Dd"}, ""},
      {{"-f", "Dd", "-la", "47.5", "-f", "DM"},
       "tilegrab: note: -la 47.5 is read as degrees and minutes (DD.MMmm), "
       "47 degrees 50 minutes; -f Dd reads decimal degrees.\n"},
  };
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e->name) + " " + c.args[1]);
      Parsed p = parse(*e, c.args);
      EXPECT_EQ(p.status, kReturned);
      // The note is printed after the walk over the arguments, when the notation is settled. That
      // is why a later "-f Dd" silences it and a later "-f DM" brings it back.
      EXPECT_EQ(p.err, c.err);
    }
}

TEST(ParseOptions, FormatSwitchLooksAtTheSecondCharacter) {
  // The first character can be anything, as "xD" shows, and so can whatever follows the second, as
  // in "Dmore".
  const struct {
    const char* value;
    bool degrees_minutes;
  } cases[] = {{"Dd", false}, {"dd", false}, {"MD", false},  {"xD", false},
               {"DM", true},  {"Dm", true},  {"Dmore", true}};
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      // "-f Dd" goes first to move the notation away from its default, so a value that should give
      // degrees and minutes has to switch it back to pass.
      Parsed p = parse(*e, {"-f", "Dd", "-f", c.value});
      EXPECT_EQ(p.status, kReturned) << c.value;
      EXPECT_EQ(p.settings.degrees_minutes, c.degrees_minutes) << c.value;
    }
}

TEST(ParseOptions, FlagsTakeNoValue) {
  for (const Edition* e : kEditions) {
    // The flags stand directly beside one another and before "-la 47". If one of them took a
    // value, it would swallow its neighbour and the checks below would miss a setting.
    Parsed p = parse(*e, {"-p", "-v", "-p", "-v", "-wld", "-la", "47", "-WLD"});
    ASSERT_EQ(p.status, kReturned);
    EXPECT_TRUE(p.settings.no_pause);
    // "-v" empties the verbosity, where the default is "-q"; giving it twice changes nothing more.
    EXPECT_EQ(p.settings.wget_verbosity, "");
    EXPECT_TRUE(p.settings.world_map);
    EXPECT_EQ(p.settings.centre_lat, 47.0);
    // The confirmation is printed for each world map flag, not once per run, so "-wld" and "-WLD"
    // together print it twice.
    EXPECT_EQ(p.out,
              "\n Using World geografic map view.\n"
              "\n Using World geografic map view.\n");
  }
}

// The spellings the help texts list are options like those they stand
// beside.
TEST(ParseOptions, SpellingsTheHelpLists) {
  const struct {
    const char* spelling;
    const char* like;
  } pairs[] = {{"-slat", "-sla"},       {"-elat", "-ela"},
               {"-slon", "-slo"},       {"-elon", "-elo"},
               {"--wld", "-wld"},       {"--nowld", "-nowld"},
               {"--start-lat", "-slat"}};
  for (const Edition* e : kEditions)
    for (const auto& p : pairs) {
      const OptionRow* row = find_option(p.spelling, *e);
      // Checked first because two unknown spellings would both give nullptr, and the comparison
      // that follows would then pass.
      EXPECT_NE(row, nullptr) << p.spelling;
      EXPECT_EQ(row, find_option(p.like, *e)) << p.spelling;
    }
}

// What the prompts for a missing border ask for works as they say.
TEST(ParseOptions, SpellingsThePromptsName) {
  for (const Edition* e : kEditions) {
    // These are the long names with a single dash, which stand as spellings of their own in the
    // border rows; the parser does not treat one dash and two as the same.
    Parsed p = parse(*e, {"-start-lat", "1", "-end-lat", "2", "-start-lon", "3",
                          "-end-lon", "4"});
    ASSERT_EQ(p.status, kReturned) << p.out;
    EXPECT_EQ(p.settings.start_lat, 1.0);
    EXPECT_EQ(p.settings.end_lat, 2.0);
    EXPECT_EQ(p.settings.start_lon, 3.0);
    EXPECT_EQ(p.settings.end_lon, 4.0);
    // Each border option marks the area as given, which is what later keeps a track or a polygon
    // from being combined with it.
    EXPECT_TRUE(p.settings.area_given);
  }
}

TEST(ParseOptions, RoadMapUndoesTheWorldMapSilently) {
  // The last flag decides the map, while the output records each world map flag as it was read. So
  // "-wld -nowld" ends with the road map and still shows the confirmation once.
  const struct {
    std::vector<std::string> args;
    bool world_map;
    std::string out;
  } cases[] = {
      {{"-nowld"}, false, ""},
      {{"--wld", "--nowld"}, false, "\n Using World geografic map view.\n"},
      {{"-nowld", "--wld"}, true, "\n Using World geografic map view.\n"},
      {{"-wld", "-nowld", "-la", "47"},
       false,
       "\n Using World geografic map view.\n"},
  };
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      Parsed p = parse(*e, c.args);
      EXPECT_EQ(p.status, kReturned);
      EXPECT_EQ(p.settings.world_map, c.world_map) << c.args.back();
      EXPECT_EQ(p.out, c.out) << c.args.back();
    }
}

TEST(ParseOptions, ProgressChoice) {
  // The flags overwrite one field, so the last one wins wherever it stands. The row without
  // arguments fixes the default, where the terminal decides.
  const struct {
    std::vector<std::string> args;
    ProgressChoice progress;
  } cases[] = {
      {{}, ProgressChoice::kWhereTerminal},
      {{"--progress"}, ProgressChoice::kAlways},
      {{"--no-progress"}, ProgressChoice::kNever},
      {{"--progress", "--no-progress"}, ProgressChoice::kNever},
      {{"--no-progress", "-la", "47", "--progress"}, ProgressChoice::kAlways},
  };
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      Parsed p = parse(*e, c.args);
      ASSERT_EQ(p.status, kReturned);
      EXPECT_EQ(p.settings.progress, c.progress);
      EXPECT_EQ(p.out, "");
    }
}

TEST(ParseOptions, Resume) {
  for (const Edition* e : kEditions) {
    // The run without the option shows that the setting is off by default, so the check below
    // proves that the option turned it on.
    EXPECT_FALSE(parse(*e, {"-p"}).settings.resume);
    Parsed p = parse(*e, {"--resume", "-la", "47"});
    ASSERT_EQ(p.status, kReturned);
    EXPECT_TRUE(p.settings.resume);
    EXPECT_EQ(p.settings.centre_lat, 47.0);
    EXPECT_EQ(p.out, "");
  }
}

TEST(ParseOptions, ListOnly) {
  for (const Edition* e : kEditions) {
    // Off unless asked for, as with the option to resume. The "-p" that follows "--list" below
    // would be lost if "--list" took a value.
    EXPECT_FALSE(parse(*e, {"-p"}).settings.list_only);
    Parsed p = parse(*e, {"--list", "-p"});
    ASSERT_EQ(p.status, kReturned);
    EXPECT_TRUE(p.settings.list_only);
    EXPECT_TRUE(p.settings.no_pause);
    EXPECT_EQ(p.out, "");
  }
}

TEST(ParseOptions, VersionEndsTheWalk) {
  for (const Edition* e : kEditions) {
    // Neither the unknown "-x" nor "-h" is reached, because printing the version ends the run with
    // status 0. The "-p" before it prints nothing, so the output is the version text alone.
    Parsed p = parse(*e, {"-p", "--version", "-x", "-h"});
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out, e->version);
    // TILEGRAB_VERSION has to be a string literal, since it is joined to the literals on both
    // sides of it when the test is compiled.
    EXPECT_TRUE(p.out.starts_with("tilegrab " TILEGRAB_VERSION " (" +
                                  std::string(e->name) + " edition)\n"))
        << p.out;
    // In the other order the unknown option comes first and ends the run with status 4.
    EXPECT_EQ(parse(*e, {"-x", "--version"}).status, 4);
  }
}

TEST(ParseOptions, WgetParametersAccumulate) {
  for (const Edition* e : kEditions) {
    Parsed p = parse(*e, {"-c", "-nv", "-C", "--proxy=off now", "-c", " "});
    ASSERT_EQ(p.status, kReturned);
    // Each value adds its first word and one blank: "-nv " and then "--proxy=off ", with "now"
    // dropped. The blank value holds no word and adds only its blank, hence the two at the end.
    EXPECT_EQ(p.settings.extra_wget_args, "-nv --proxy=off  ");
    EXPECT_EQ(p.out,
              "\n Additional parameter to WGET: -nv \n"
              "\n Additional parameter to WGET: -nv --proxy=off \n"
              "\n Additional parameter to WGET: -nv --proxy=off  \n");
  }
}

// Each -c or -C passes one word; a value with more is read as ever, and
// one warning says how to pass the others.
TEST(ParseOptions, WgetValuesOfSeveralWordsAreWarnedAbout) {
  // The rest is quoted as it stands, with its blanks and tabs, while the part read is shown
  // without its leading blanks. The advice repeats the option as the user spelled it, "-c" or
  // "-C", and lists every word of the value, including the one that was read.
  const struct {
    std::vector<std::string> args;
    std::string extra_wget_args;
    std::string err;
  } cases[] = {
      {{"-c", "-T 300"},
       "-T ",
       "tilegrab: warning: -c \"-T 300\" is read as \"-T\"; the rest, \" "
       "300\", is ignored. To give wget several words, give each its own -c: "
       "-c -T -c 300.\n"},
      {{"-C", " --tries=3\t--wait 2 "},
       "--tries=3 ",
       "tilegrab: warning: -C \" --tries=3\t--wait 2 \" is read as "
       "\"--tries=3\"; the rest, \"\t--wait 2 \", is ignored. To give wget "
       "several words, give each its own -C: -C --tries=3 -C --wait -C 2.\n"},
      // One warning per value, each naming its own words.
      {{"-c", "-t 1", "-c", "-nv", "-c", "a b"},
       "-t -nv a ",
       "tilegrab: warning: -c \"-t 1\" is read as \"-t\"; the rest, \" 1\", "
       "is ignored. To give wget several words, give each its own -c: -c -t "
       "-c 1.\n"
       "tilegrab: warning: -c \"a b\" is read as \"a\"; the rest, \" b\", is "
       "ignored. To give wget several words, give each its own -c: -c a -c "
       "b.\n"},
      // The way the warning shows: nothing to say.
      {{"-c", "-T", "-c", "300", "-C", " -nv "}, "-T 300 -nv ", ""},
      {{"-c", ""},
       " ",
       "tilegrab: warning: -c \"\": nothing of it could be read, so the "
       "option is ignored.\n"},
  };
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e->name) + " " + c.args[1]);
      Parsed p = parse(*e, c.args);
      EXPECT_EQ(p.status, kReturned);
      // The warning does not undo the reading: the first word of each value is in the settings,
      // with its blank.
      EXPECT_EQ(p.settings.extra_wget_args, c.extra_wget_args);
      EXPECT_EQ(p.err, c.err);
    }
}

// Every -c reprints the words so far: many short values must be refused
// before the reprints add up to more than a few MB (40,000 "-c x" once
// printed a GB before their refusal, 40,000 empty ones would too).
TEST(ParseOptions, WgetWordsPrintAFewMegabytesAtMostBeforeTheirRefusal) {
  for (const char* value : {"x", ""}) {
    SCOPED_TRACE(std::string("-c '") + value + "'");
    std::vector<std::string> args;
    for (int i = 0; i < 40000; ++i) {
      args.push_back("-c");
      args.push_back(value);
    }
    Parsed p = parse(direct_edition(), args);
    EXPECT_EQ(p.status, 26);
    EXPECT_LT(p.out.size(), std::size_t{3} << 20);
  }
}

// All -c and -C words together, each with its blank (an empty value's
// blank too), make at most 2 KiB; each option prints all so far, so this
// also bounds what they print.
TEST(ParseOptions, WgetWordsTogetherAreCapped) {
  constexpr std::size_t kCap = std::size_t{2} * 1024;
  const std::string refusal =
      "\n*** The -c and -C words together pass 2048 characters, a blank "
      "after each counted: give wget fewer words.\n";
  const std::string word(397, 'w');  // the longest value, 398 with its blank
  const std::size_t full = kCap / 398;
  const std::string fill(kCap - full * 398 - 1, 'f');
  const struct {
    const char* name;
    std::vector<std::string> last;  // options after `full` long words
    std::size_t words_size;         // 0: refused
  } cases[] = {
      {"exactly at the cap", {"-c", fill}, kCap},
      {"one past", {"-c", fill + "f"}, 0},
      {"a word past", {"-c", fill, "-C", "x"}, 0},
      {"an empty value past", {"-c", fill, "-c", ""}, 0},
      {"a cut value at the cap", {"-c", fill + " more words"}, kCap},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    for (std::size_t i = 0; i < full; ++i) {
      args.push_back("-c");
      args.push_back(word);
    }
    args.insert(args.end(), c.last.begin(), c.last.end());
    Parsed p = parse(direct_edition(), args);
    if (c.words_size != 0) {
      EXPECT_EQ(p.status, kReturned);
      EXPECT_EQ(p.settings.extra_wget_args.size(), c.words_size);
      EXPECT_FALSE(p.out.ends_with(refusal));
      continue;
    }
    EXPECT_EQ(p.status, 26);
    ASSERT_TRUE(p.out.ends_with(refusal));
    // The confirmations before the refusal stand; none after it.
    std::string confirmations = p.out.substr(0, p.out.size() - refusal.size());
    std::size_t lines = 0;
    for (std::size_t at = 0;
         (at = confirmations.find(" Additional parameter to WGET: ", at)) !=
         std::string::npos;
         ++at)
      ++lines;
    EXPECT_EQ(lines, args.size() / 2 - 1);
  }
}

// Far beyond a few hundred bytes, below the cap.
TEST(ParseOptions, AccumulatedParametersHaveNoSmallCap) {
  std::vector<std::string> args;
  for (int i = 0; i < 3; ++i) {
    args.push_back("-c");
    // The three words consist of different letters, "a", "b" and "c", so the check below can tell
    // which of them it is looking at.
    args.push_back(std::string(397, static_cast<char>('a' + i)));
  }
  Parsed p = parse(direct_edition(), args);
  ASSERT_EQ(p.status, kReturned);
  EXPECT_EQ(p.settings.extra_wget_args.size(), 3u * 398u);
  // The third word starts after two words of 398 characters each, at 796.
  EXPECT_EQ(p.settings.extra_wget_args.substr(796),
            std::string(397, 'c') + " ");
}

TEST(ParseOptions, HelpEndsTheWalk) {
  for (const Edition* e : kEditions) {
    std::string help = std::string(e->usage) + std::string(e->example);
    // "--help" prints the same and then the long options' lines.
    const struct {
      const char* spelling;
      std::string out;
    } helps[] = {{"-h", help}, {"--help", help + long_option_lines(*e)}};
    for (const auto& h : helps) {
      // The unknown "-x" would give status 4 if the walk went on after the help.
      Parsed p = parse(*e, {h.spelling, "-x"});
      EXPECT_EQ(p.status, 0);
      EXPECT_EQ(p.out, h.out);
    }

    // The directory of 200 characters would be refused with status 5, but the help ends the run
    // before it is read. What "-c" printed earlier stays in front of the help text.
    Parsed p = parse(*e, {"-c", "x", "-h", "-md", std::string(200, 'd')});
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.out, "\n Additional parameter to WGET: x \n" + help);
  }
}

TEST(ParseOptions, RefusalStopsBeforeLaterOptions) {
  // The confirmation appears once: the first "-wld" was carried out before the bad value was met,
  // and the second was never reached.
  Parsed p = parse(scrape_edition(), {"-wld", "-f", "D", "-wld"});
  EXPECT_EQ(p.status, 7);
  EXPECT_EQ(p.out,
            "\n Using World geografic map view.\n"
            "\n*** Bad format switch. Use -f Dd or -f DM.\n");
}

// This and the three strings after it are the ends of messages. The message quotes the refused
// value just before them, so each row puts its value in front.
const std::string kBadScales =
    ". Give whole numbers separated by commas, such as --scales "
    "100000,300000.\n";
const std::string kBadWidth =
    ". Give the kilometres on each side of the track or around the polygon, "
    "0 or more, such as --width 5.\n";
const std::string kBadTimeout =
    ". Give the seconds one tile's download may take, 1 to 86400, such as "
    "--tile-timeout 600.\n";
const std::string kBadScale =
    ". Give the N of the map scale 1:N, 1 or more, such as -sc 100000.\n";
// This one and the next are whole messages, since refusing a combination quotes no value.
const std::string kTrackAndArea =
    "\n*** --track takes the place of the area options -la, -lo, -a and the "
    "borders: give either a track or an area.\n";
const std::string kPolygonAndArea =
    "\n*** --polygon takes the place of the area options -la, -lo, -a and "
    "the borders: give either a polygon or an area.\n";

// A bad value ends the run while the arguments are still being read; a scale below 1 or options
// that do not go together are found only once all have been read. When a row breaks several rules,
// this order decides which message is expected.
TEST(ParseOptions, RefusalsOfTheScalesAndTheTrack) {
  // An empty list item reads nothing, so a doubled, leading or trailing comma is refused. "1e5"
  // reads as the integer 1 and leaves "e5". "1e999" passes as a number but is infinite, which the
  // width does not allow. "-sc -99999999999" is first clamped to -2147483648 and then refused
  // under that name. After "-sc 0 --scales -1" only the list counts, so the message names -1.
  const Refusal cases[] = {
      {{"--scales", ""}, "\n*** Bad --scales list: " + kBadScales, 16},
      {{"--scales", "100000,,300000"},
       "\n*** Bad --scales list: 100000,,300000" + kBadScales,
       16},
      {{"--scales", "100000,"},
       "\n*** Bad --scales list: 100000," + kBadScales,
       16},
      {{"--scales", ",100000"},
       "\n*** Bad --scales list: ,100000" + kBadScales,
       16},
      {{"--scales", "1e5"}, "\n*** Bad --scales list: 1e5" + kBadScales, 16},
      {{"--scales", "100000;300000"},
       "\n*** Bad --scales list: 100000;300000" + kBadScales,
       16},
      {{"--scales", "100000 300000"},
       "\n*** Bad --scales list: 100000 300000" + kBadScales,
       16},
      {{"--scales", "big"}, "\n*** Bad --scales list: big" + kBadScales, 16},
      {{"--scales", "1.5"}, "\n*** Bad --scales list: 1.5" + kBadScales, 16},
      {{"--scales"}, "\n*** Missing value for option: --scales\n", 4},
      {{"--width", "-1"}, "\n*** Bad --width value: -1" + kBadWidth, 17},
      {{"--width", "five"}, "\n*** Bad --width value: five" + kBadWidth, 17},
      {{"--width", ""}, "\n*** Bad --width value: " + kBadWidth, 17},
      {{"--width", "5km"}, "\n*** Bad --width value: 5km" + kBadWidth, 17},
      {{"--width", "nan"}, "\n*** Bad --width value: nan" + kBadWidth, 17},
      {{"--width", "inf"}, "\n*** Bad --width value: inf" + kBadWidth, 17},
      {{"--width", "1e999"}, "\n*** Bad --width value: 1e999" + kBadWidth, 17},
      {{"--tile-timeout", "0"},
       "\n*** Bad --tile-timeout value: 0" + kBadTimeout,
       23},
      {{"--tile-timeout", "-5"},
       "\n*** Bad --tile-timeout value: -5" + kBadTimeout,
       23},
      {{"--tile-timeout", "1.5"},
       "\n*** Bad --tile-timeout value: 1.5" + kBadTimeout,
       23},
      {{"--tile-timeout", "86401"},
       "\n*** Bad --tile-timeout value: 86401" + kBadTimeout,
       23},
      {{"--tile-timeout", "10m"},
       "\n*** Bad --tile-timeout value: 10m" + kBadTimeout,
       23},
      {{"--tile-timeout"},
       "\n*** Missing value for option: --tile-timeout\n",
       4},
      {{"--track"}, "\n*** Missing value for option: --track\n", 4},
      // A scale below 1 names no map, alone or in a list; the last "-sc"
      // or "--scales" is the one that counts.
      {{"-sc", "0"}, "\n*** Bad scale: 0" + kBadScale, 22},
      {{"-sc", "-5"}, "\n*** Bad scale: -5" + kBadScale, 22},
      {{"-sc", "-99999999999"}, "\n*** Bad scale: -2147483648" + kBadScale, 22},
      {{"--scales", "100000,0,300000"}, "\n*** Bad scale: 0" + kBadScale, 22},
      {{"-sc", "0", "--scales", "-1"}, "\n*** Bad scale: -1" + kBadScale, 22},
      {{"--track", "t.gpx", "-la", "47"}, kTrackAndArea, 18},
      {{"-lo", "8", "--track", "t.gpx"}, kTrackAndArea, 18},
      {{"--track", "t.gpx", "-a", "10"}, kTrackAndArea, 18},
      {{"--track", "t.gpx", "--start-lat", "47"}, kTrackAndArea, 18},
      {{"--track", "t.gpx", "-ela", "47"}, kTrackAndArea, 18},
      {{"--track", "t.gpx", "-slo", "8"}, kTrackAndArea, 18},
      {{"--track", "t.gpx", "--end-lon", "9"}, kTrackAndArea, 18},
      // Given, even if unreadable or as the unset marker.
      {{"--track", "t.gpx", "-sla", "none"}, kTrackAndArea, 18},
      {{"--track", "t.gpx", "-la", "999999999"}, kTrackAndArea, 18},
      {{"--width", "3", "-la", "47"},
       "\n*** --width is the width along a track or the margin around a "
       "polygon: add --track FILE.gpx or --polygon FILE, or leave --width "
       "out.\n",
       18},
      {{"--polygon"}, "\n*** Missing value for option: --polygon\n", 4},
      {{"--polygon", "p.kml", "-la", "47"}, kPolygonAndArea, 18},
      {{"-elo", "9", "--polygon", "p.kml", "--width", "1"},
       kPolygonAndArea,
       18},
      // With both, the track is named.
      {{"--polygon", "p.kml", "--track", "t.gpx", "-a", "10"},
       kTrackAndArea,
       18},
      // Each value is refused as it is read, before the combination.
      {{"--track", "t.gpx", "-la", "47", "--width", "x"},
       "\n*** Bad --width value: x" + kBadWidth,
       17},
  };
  for (const Edition* e : kEditions)
    for (const Refusal& c : cases) {
      // Some rows consist of a lone option, so the second argument is added to the trace only
      // where there is one.
      SCOPED_TRACE(std::string(e->name) + " " + c.args[0] + " " +
                   (c.args.size() > 1 ? c.args[1] : ""));
      Parsed p = parse(*e, c.args);
      EXPECT_EQ(p.status, c.status);
      // Warnings about values read in part, such as "-sla none" in one of the rows, go to standard
      // error and so do not disturb this comparison.
      EXPECT_EQ(p.out, c.out);
    }
}

TEST(ParseOptions, ScaleListsReadEachItemAsTheScaleOption) {
  // Items follow the C prefixes: "0x10" is 16 and "010" is octal, 8. Blanks on either side and a
  // plus sign are accepted, too large a number is clamped, and repeated scales are kept in the
  // order given.
  const struct {
    std::vector<std::string> args;
    // A list fills requested_scales and leaves requested_scale alone; a readable "-sc" sets
    // requested_scale and clears the list. This is how the later of the two options takes effect.
    std::vector<int> scales;  // empty: requested_scale alone
    int requested_scale;
  } cases[] = {
      {{"--scales", "100000,300000"}, {100000, 300000}, 3000000},
      {{"--scales", "300000"}, {300000}, 3000000},
      {{"--scales", " 100000 ,0x10,\t010 , 5,+7"},
       {100000, 16, 8, 5, 7},
       3000000},
      {{"--scales", "99999999999,300000,300000"},
       {2147483647, 300000, 300000},
       3000000},
      // The later option stands: "-sc" after a list replaces it.
      {{"--scales", "100000,300000", "-sc", "50000"}, {}, 50000},
      {{"-sc", "50000", "--scales", "100000"}, {100000}, 50000},
      // An unreadable "-sc" leaves the scales as they were.
      {{"--scales", "100000,300000", "-sc", "big"}, {100000, 300000}, 3000000},
      {{"--scales", "1", "--scales", "2,3"}, {2, 3}, 3000000},
      // Only the scales that stand at the end are judged.
      {{"-sc", "0", "-sc", "1"}, {}, 1},
      {{"--scales", "0", "-sc", "1"}, {}, 1},
  };
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e->name) + " " + c.args[1]);
      Parsed p = parse(*e, c.args);
      ASSERT_EQ(p.status, kReturned);
      EXPECT_EQ(p.settings.requested_scales, c.scales);
      EXPECT_EQ(p.settings.requested_scale, c.requested_scale);
      EXPECT_EQ(p.out, "");
    }
}

TEST(ParseOptions, TrackAndWidth) {
  // Without "--width" the track keeps 5 km. The width is read as a floating-point number with
  // blanks allowed around it, so " 1e1 " is 10 and "0x10" is 16. The value after "--track" is
  // taken as it stands, even when it is "-h" or empty.
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> track;
    double width_km;
  } cases[] = {
      {{}, std::nullopt, 5},
      {{"--track", "trip.gpx"}, "trip.gpx", 5},
      {{"--track", ""}, "", 5},  // a path, if an odd one
      {{"--track", "a.gpx", "--track", "b.gpx"}, "b.gpx", 5},
      {{"--width", "2.5", "--track", "t.gpx"}, "t.gpx", 2.5},
      {{"--track", "t.gpx", "--width", "0"}, "t.gpx", 0},
      {{"--track", "t.gpx", "--width", " 1e1 "}, "t.gpx", 10},
      {{"--track", "t.gpx", "--width", "0x10"}, "t.gpx", 16},
      {{"--track", "-h", "--width", "1", "--width", "7"}, "-h", 7},
      // The notation switch and the scales go with a track.
      {{"--track", "t.gpx", "-f", "Dd", "-sc", "1"}, "t.gpx", 5},
  };
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      // The first row has no arguments, so the trace gives their number and not one of them.
      SCOPED_TRACE(std::string(e->name) + " " + std::to_string(c.args.size()));
      Parsed p = parse(*e, c.args);
      ASSERT_EQ(p.status, kReturned);
      // The field is an optional, so a path that is given but empty differs from no path at all.
      EXPECT_EQ(p.settings.track_path, c.track);
      EXPECT_EQ(p.settings.track_width_km, c.width_km);
      EXPECT_FALSE(p.settings.area_given);
      EXPECT_EQ(p.out, "");
    }
}

// "--width" is the track's width and the polygon's margin; without it
// the track keeps 5 km and the polygon none.
TEST(ParseOptions, PolygonAndItsMargin) {
  // A track and a polygon may be given together; only the area options exclude them. The last two
  // columns differ until "--width" is given and agree from then on: 5 and 0 without it, 0.5 and
  // 0.5 with "--width 0.5".
  const struct {
    std::vector<std::string> args;
    std::optional<std::string> polygon;
    std::optional<std::string> track;
    double width_km;
    double margin_km;
  } cases[] = {
      {{}, std::nullopt, std::nullopt, 5, 0},
      {{"--polygon", "ch.geojson"}, "ch.geojson", std::nullopt, 5, 0},
      {{"--polygon", "a.kml", "--polygon", "b.kml"},
       "b.kml",
       std::nullopt,
       5,
       0},
      {{"--width", "2", "--polygon", "a.kml"}, "a.kml", std::nullopt, 2, 2},
      {{"--polygon", "a.kml", "--track", "t.gpx"}, "a.kml", "t.gpx", 5, 0},
      {{"--polygon", "a.kml", "--track", "t.gpx", "--width", "0.5"},
       "a.kml",
       "t.gpx",
       0.5,
       0.5},
  };
  for (const Edition* e : kEditions)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e->name) + " " + std::to_string(c.args.size()));
      Parsed p = parse(*e, c.args);
      ASSERT_EQ(p.status, kReturned);
      EXPECT_EQ(p.settings.polygon_path, c.polygon);
      EXPECT_EQ(p.settings.track_path, c.track);
      EXPECT_EQ(p.settings.track_width_km, c.width_km);
      // The margin is asked of the settings and not read from a field, because the same stored
      // width means 5 km for the track but none for the polygon when no width was given.
      EXPECT_EQ(p.settings.polygon_margin_km(), c.margin_km);
      EXPECT_FALSE(p.settings.area_given);
      EXPECT_EQ(p.out, "");
    }
}

TEST(DirectEdition, ResolutionSwitch) {
  // The multiplier 1.5 matches the sizes in the message below: 1332 * 1.5 = 1998. The rows also
  // accept letters that look like the digits, "o" and "O" for 0, "l" and "I" for 1, and longer
  // values that begin with a digit, such as "0.5" and "10".
  const struct {
    const char* value;
    double multiplier;
  } accepted[] = {{"0", 1.0}, {"o", 1.0}, {"O", 1.0}, {"0.5", 1.0},
                  {"1", 1.5}, {"l", 1.5}, {"I", 1.5}, {"10", 1.5}};
  for (const auto& c : accepted)
    for (const char* option : {"-r", "-R"}) {
      // The value under test comes last, after a "1" and a "0", so a result of 1.5 can only come
      // from that value. Setting the switch three times also shows that the last one wins.
      Parsed p =
          parse(direct_edition(), {"-r", "1", option, "0", option, c.value});
      EXPECT_EQ(p.status, kReturned) << c.value;
      EXPECT_EQ(p.settings.resolution_multiplier, c.multiplier) << c.value;
      EXPECT_EQ(p.out, "");
    }
  // The lower-case "i" and the upper-case "L" are refused although "I" and "l" pass, and a leading
  // blank is not skipped as it is for numbers.
  for (const char* value : {"i", "L", "2", "", " 1"}) {
    Parsed p = parse(direct_edition(), {"-R", value});
    EXPECT_EQ(p.status, 7) << value;
    EXPECT_EQ(p.out,
              "\n*** Bad resolution switch. Use -r 0 (for 1332x1332 "
              "resolution) or -r 1 (for 1998x1998 resolution).\n");
  }
  // "-si" belongs to the scrape edition alone, so here it is an unknown option.
  EXPECT_EQ(parse(direct_edition(), {"-si", "x"}).status, 4);
}

TEST(ScrapeEdition, SignatureAndIgnoredResolution) {
  const Edition& e = scrape_edition();
  // In this edition "-R" sets the signature, so "1" is stored as text and has nothing to do with
  // the resolution.
  Parsed p = parse(e, {"-R", "1"});
  EXPECT_EQ(p.status, kReturned);
  EXPECT_EQ(p.settings.signature, "1");
  EXPECT_EQ(p.out, "\n*** Signature changed to: 1.\n");

  // 17 characters with blanks at both ends and 23 letters make 40, one more than is kept. The
  // blanks show that the value is not cut down to its first word.
  std::string forty = " sig with blanks " + std::string(23, 's');
  ASSERT_EQ(forty.size(), 40u);
  p = parse(e, {"-si", forty});
  // A signature that is too long is cut to 39 characters and accepted, unlike the directory and
  // the prefix, which are refused; the confirmation shows the cut text.
  EXPECT_EQ(p.settings.signature, forty.substr(0, 39));
  EXPECT_EQ(p.out,
            "\n*** Signature changed to: " + forty.substr(0, 39) + ".\n");

  // "-r" passes its value over unread, whatever it is, and may stand last.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-r", "1"},
        {"-r", "-h"},
        {"-r", "x"},
        {"-r"},
        {"-p", "-r"}}) {
    // The walk steps over two arguments for this option but asks for a value only from rows marked
    // kValue. So "-r" at the end is no error, the step past the last argument simply ends the
    // loop, and an "-h" after it is skipped without printing help.
    p = parse(e, args);
    EXPECT_EQ(p.status, kReturned) << args.back();
    EXPECT_EQ(p.out, "");
    // Still the value this edition starts with; not even "-r 1" or "-r x" touches it.
    EXPECT_EQ(p.settings.resolution_multiplier, 1.5);
    EXPECT_EQ(p.settings.signature, e.default_signature);
  }
}

}  // namespace
}  // namespace tilegrab

namespace tilegrab {
namespace {

// The accepted side of the option, whose refusals are tested with those of the scales and the
// track: the default of 600, a value inside the range and both of its ends, 1 and 86400 seconds.
// An accepted value prints nothing.
TEST(ParseOptions, TileTimeout) {
  const Edition& e = direct_edition();
  EXPECT_EQ(parse(e, {}).settings.tile_timeout_seconds, 600);
  EXPECT_EQ(parse(e, {"--tile-timeout", "30"}).settings.tile_timeout_seconds,
            30);
  EXPECT_EQ(parse(e, {"--tile-timeout", "86400"}).settings.tile_timeout_seconds,
            86400);
  EXPECT_EQ(parse(e, {"--tile-timeout", "1"}).out, "");
}

}  // namespace
}  // namespace tilegrab
