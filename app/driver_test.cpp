/*
 * Runs whole command lines through run_tilegrab against a fake world and checks the exit status,
 * the exact text of both output streams, the programs run and the files left behind. One FakeWorld
 * stands in for the console, clock, stop signal, programs, files and directories, so a test
 * prepares it before the run and reads it afterwards. Two tests skip the driver and look at the
 * request and plan directly. Many tests loop over both editions, since these share the run
 * sequence but differ in scales, image sizes and defaults.
 */
#include "app/driver.h"

#include <signal.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/options.h"
#include "tests/fake_world.h"
#include "tests/fetch_test_support.h"

namespace tilegrab {
namespace {

// What a run leaves behind. The world is prepared before run() is called; out and status are
// filled in by it and mean nothing earlier.
struct Outcome {
  std::string out;
  int status;
  testing::FakeWorld world;
};

// Calls the program as main would, with the program name put in front of the arguments.
void run(Outcome& r, const Edition& edition,
         const std::vector<std::string>& args) {
  // Holds pointers into the strings of args, which therefore have to outlive the call below.
  std::vector<const char*> argv{"tilegrab"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  // The same world is given six times, once for each seam, in the order of Platform's members.
  r.status =
      run_tilegrab(static_cast<int>(argv.size()), argv.data(), edition,
                   {r.world, r.world, r.world, r.world, r.world, r.world});
  // A copy of standard output alone; standard error stays in world.err.
  r.out = r.world.out;
}

// One row of two tiles at 47 N in the direct edition, without pauses.
const std::vector<std::string> kOneRow = {
    "-f", "Dd",   "-sla", "47",  "-ela",   "47.25", "-slo",
    "1",  "-elo", "1.5",  "-sc", "300000", "-p"};

// Without coordinates the run counts as border mode, and the start latitude is the first border
// missed. The refusal comes after the notation line and the header, since both are printed before
// the area is resolved.
TEST(Driver, NoArgumentsAsksForTheStartLatitude) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    Outcome r;
    run(r, *e, {});
    EXPECT_EQ(r.status, 10);
    EXPECT_EQ(r.out,
              "Coordinate format set to DD.MMmm\n"
              "Downloading in directory: maps/  maps which cover area between "
              "borders:\n"
              "\n*** Please add Start Latitude:  -start-lat D\n");
    // The refusal happens during planning, before wget or another program could be started.
    EXPECT_TRUE(r.world.runs.empty());
  }
}

// Help ends the run while the options are still being parsed, and the notation line is printed
// only after parsing. The unknown option behind -h is not reported, because parsing never reaches
// it.
TEST(Driver, HelpPrintsNoNotationLine) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    Outcome r;
    run(r, *e, {"-p", "-h", "-unknown"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(e->usage) + std::string(e->example));
  }
}

// The image size and the overlap dividers follow from the edition and the resolution options. In
// the direct edition a multiplier of 1.5 turns 1332 into 1998 and the longitude divider from 10 /
// 1.5 into 10. A later "-R 0" takes back what "-r 1" set, so that row equals the one without
// options.
TEST(Driver, DerivedValues) {
  const struct {
    const Edition* edition;
    std::vector<std::string> args;
    double res, lat_divider, lon_divider;
  } cases[] = {
      {&direct_edition(), {}, 1332.0, 10.0, 10.0 / 1.5},
      {&direct_edition(), {"-r", "1"}, 1998.0, 10.0, 10.0},
      {&direct_edition(), {"-r", "1", "-R", "0"}, 1332.0, 10.0, 10.0 / 1.5},
      {&scrape_edition(), {}, 900.0, 10.0, 10.0},
      {&scrape_edition(), {"-r", "0", "-R", "0"}, 900.0, 10.0, 10.0},
  };
  for (const auto& c : cases) {
    // Same order as in the driver: start values first, then the options over them, then the plan
    // made from the result.
    RunRequest request = start_request(*c.edition);
    testing::FakeWorld world;
    std::vector<const char*> argv{"tilegrab"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    parse_options(static_cast<int>(argv.size()), argv.data(), *c.edition,
                  request, world);
    ScalePlan plan = start_plan(request, *c.edition);
    EXPECT_EQ(plan.image_size.width, c.res) << c.edition->name;
    EXPECT_EQ(plan.image_size.height, c.res) << c.edition->name;
    EXPECT_EQ(plan.lat_overlap_divider, c.lat_divider) << c.edition->name;
    // Compared exactly, not within a tolerance: the expected value is written as the division 10.0
    // / 1.5 so that it rounds the same way.
    EXPECT_EQ(plan.lon_overlap_divider, c.lon_divider) << c.edition->name;
  }
}

// The two editions differ in multiplier and signature. The coordinates and area sizes start as
// kUnset in both, which lets a value not given be told from one that was.
TEST(Driver, StartRequestOfEachEdition) {
  RunRequest d = start_request(direct_edition());
  RunRequest s = start_request(scrape_edition());
  EXPECT_EQ(d.resolution_multiplier, 1.0);
  EXPECT_EQ(s.resolution_multiplier, 1.5);
  EXPECT_EQ(d.signature, "");
  EXPECT_EQ(s.signature, scrape_edition().default_signature);
  for (const RunRequest* r : {&d, &s}) {
    for (double v :
         {r->centre_lat, r->centre_lon, r->start_lat, r->end_lat, r->start_lon,
          r->end_lon, r->area_east_west_km, r->area_north_south_km})
      EXPECT_EQ(v, kUnset);
    EXPECT_EQ(r->requested_scale, 3000000);
  }
}

// A requested scale is first snapped and then turned into the scale the edition can deliver.
// 290000 snaps to 300000 in both; the scrape edition delivers just that, the direct one 197500,
// which is its zoom level 50 times 3950.
TEST(Driver, SettledScalesAndWalkSteps) {
  const struct {
    const Edition* edition;
    int requested, snapped, actual, zoom;
    double step_base;
  } cases[] = {
      {&direct_edition(), 290000, 300000, 197500, 50, 0.5529999999999999},
      {&scrape_edition(), 290000, 300000, 300000, 0, 0.44999999999999996},
  };
  for (const auto& c : cases) {
    RunRequest request = start_request(*c.edition);
    request.requested_scale = c.requested;
    ScalePlan plan = start_plan(request, *c.edition);
    // Fills in the scales, the zoom level and the walk steps of the plan made above, so it has to
    // come after start_plan and before the checks.
    settle_scales(plan, request, request.requested_scale, *c.edition);
    EXPECT_EQ(plan.snapped_scale, c.snapped) << c.edition->name;
    EXPECT_EQ(plan.actual_scale, c.actual) << c.edition->name;
    EXPECT_EQ(plan.zoom_level, c.zoom) << c.edition->name;
    // Exact again: 0.5529999999999999 and 0.553 are different doubles, so even a changed order of
    // multiplications in the step formula would fail here, and could shift tile positions.
    EXPECT_EQ(plan.walk_steps.step_base, c.step_base) << c.edition->name;
    EXPECT_EQ(plan.walk_steps.lon_divider, plan.lon_overlap_divider);
  }
}

// The scale report continues the coordinate line, and the count is made
// with the requested scale even where the snapped one differs.
TEST(Driver, PlanningUpToTheAnnouncement) {
  // The scale reports are not quite alike: the direct edition's has a blank before the line end,
  // the scrape edition's has none.
  const struct {
    const Edition* edition;
    std::vector<std::string> args;
    std::string planning;
  } cases[] = {
      {&direct_edition(),
       {"-la", "47", "-lo", "1", "-a", "100", "-p"},
       "Coordinate format set to DD.MMmm\n"
       "Downloading in directory: maps/  maps which cover area: 100x100km. "
       "with Centralpoint:\n"
       "  Longitude=1.000, Latitude=47.000    with requested scale=3000000 "
       "and actual scale=3160000 \n"
       "You are about to download about 1 file(s).\n"},
      {&scrape_edition(),
       {"-la", "47", "-lo", "1", "-a", "100", "-p"},
       "Coordinate format set to DD.MMmm\n"
       "Downloading in directory: maps/  maps which cover area: 100x100km. "
       "with Centralpoint:\n"
       "  Longitude=1.000, Latitude=47.000    with requested scale=3000000 "
       "and actual scale=3000000\n"
       "You are about to download about 1 file(s).\n"},
      // 1250 snaps to 1000: six tiles counted at 1250 (twelve at 1000).
      {&direct_edition(),
       {"-f", "Dd", "-sla", "47", "-ela", "47.01", "-slo", "8", "-elo", "8.01",
        "-sc", "1250", "-md", "t"},
       "Coordinate format set to DD.dddd\n"
       "Downloading in directory: t/  maps which cover area between "
       "borders:\n"
       "  Start Latitude=47.000,  Start Longitude=8.000 End Latitude=47.010 "
       "End Longitude=8.010    with requested scale=1000 and actual "
       "scale=3950 \n"
       "You are about to download about 6 file(s).\n"
       "You are violating the map servers copyright!\n"
       "Downloading files:\n"},
  };
  for (const auto& c : cases) {
    Outcome r;
    run(r, *c.edition, c.args);
    // Only the beginning is compared. No tools are installed in this world, so how the downloads
    // then go is left out of the test.
    EXPECT_EQ(r.out.substr(0, c.planning.size()), c.planning)
        << c.edition->name;
  }
}

// The walk is written down before the first download; one that would hand
// on more tiles than any run could fetch is refused, as an area too large.
TEST(Driver, MoreTilesThanARunCouldFetch) {
  // Nearly the whole globe at scale 1500 is far beyond the limit of 1000000 tiles, and the refusal
  // comes before the scale report.
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    Outcome r;
    run(r, *e,
        {"-f", "Dd", "-sla", "-80", "-ela", "80", "-slo", "-180", "-elo", "180",
         "-sc", "1500", "-p"});
    EXPECT_EQ(r.status, 14) << e->name;
    // Standard output stops at the open coordinate line, four blanks and no line end, as the
    // reason goes to standard error.
    EXPECT_TRUE(r.out.ends_with("End Longitude=180.000    ")) << r.out;
    // The message names the actual scale, not the requested one: 1500 becomes 3950 in the direct
    // edition and stays 1500 in the scrape edition.
    EXPECT_EQ(r.world.err,
              "tilegrab: more than 1000000 tiles cover this area at scale " +
                  std::string(e == &direct_edition() ? "3950" : "1500") +
                  "; choose a larger scale or a smaller area.\n");
    EXPECT_TRUE(r.world.runs.empty());
    EXPECT_TRUE(r.world.files.empty());
  }
}

// Progress goes to standard error only: standard output is the same with
// and without it, on a terminal or not.
TEST(Driver, ProgressByChoiceAndTerminal) {
  // Without an option progress shows only on a terminal. "--progress" off a terminal gives one
  // line per tile instead of a line redrawn in place, and "--no-progress" silences it even on a
  // terminal. In the tile names, 198 is the actual scale 197500 in thousands, rounded.
  const struct {
    const char* option;
    bool terminal;
    const char* lines;  // on standard error
    bool in_place;
  } cases[] = {
      {nullptr, false, "", false},
      {nullptr, true, "", true},
      {"--progress", false,
       "tile 1/2 m198-47.0000-1.0000, 0 failed\n"
       "tile 2/2 m198-47.0000-1.8615, 0 failed, about 0s left\n",
       false},
      {"--progress", true, "", true},
      {"--no-progress", true, "", false},
  };
  std::string out;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option ? c.option : "default") +
                 (c.terminal ? " on a terminal" : ""));
    Outcome r;
    r.world.terminal = c.terminal;
    r.world.directories.insert("maps");
    testing::install_tools(r.world, {});
    std::vector<std::string> args = kOneRow;
    if (c.option) args.push_back(c.option);
    run(r, direct_edition(), args);
    EXPECT_EQ(r.status, 0);
    // Progress drawn in place is recorded as the world's status and not as error text, so those
    // rows expect nothing here.
    EXPECT_EQ(r.world.err, c.lines);
    bool drawn = false;
    // The final status is cleared, so whether one was ever drawn has to be found among the
    // recorded events.
    for (const std::string& event : r.world.events)
      drawn = drawn || event.starts_with("status:tile 2/2 ");
    EXPECT_EQ(drawn, c.in_place);
    EXPECT_EQ(r.world.status, "");  // cleared at the end
    // The first row's output becomes the reference for the rows after it.
    if (out.empty()) out = r.out;
    EXPECT_EQ(r.out, out);
  }
  EXPECT_TRUE(out.ends_with("Downloading files:\n\nFailcount: 0\n")) << out;
}

TEST(Driver, ResumedRunSaysHowManyItSkipped) {
  std::vector<std::string> args = kOneRow;
  args.push_back("--resume");
  // An index line: map file, actual scale, width, height, latitude and longitude, ended by a
  // carriage return and a line feed.
  const std::string first =
      "FRITZ m198-47.0000-1.0000.png 197500 1332 1332 47.000000 1.000000\r\n";
  // With no index to resume from, the run fetches both tiles and still reports its count of
  // skipped ones, 0 of 2.
  Outcome fresh;
  testing::install_tools(fresh.world, {});
  run(fresh, direct_edition(), args);
  EXPECT_EQ(fresh.status, 0);
  EXPECT_EQ(fresh.world.err,
            "tilegrab: 0 of 2 tiles skipped: already in maps/maps.txt with "
            "their PNG.\n");

  Outcome resumed;
  resumed.world.directories.insert("maps");
  // A tile is skipped when it has both an index line and its PNG, so both are set up for the first
  // tile. The three bytes "PNG" are enough here, although they are no image.
  resumed.world.files["maps/maps.txt"] = first;
  resumed.world.files["maps/m198-47.0000-1.0000.png"] = "PNG";
  testing::install_tools(resumed.world, {});
  run(resumed, direct_edition(), args);
  EXPECT_EQ(resumed.status, 0);
  // Standard output does not show the skipping: the announced count is the same, and the note goes
  // to standard error.
  EXPECT_EQ(resumed.out, fresh.out);
  EXPECT_EQ(resumed.world.err,
            "tilegrab: 1 of 2 tiles skipped: already in maps/maps.txt with "
            "their PNG.\n");
  // The first tile's line is kept and not written twice, and the second tile's line follows it, as
  // in a run without interruption.
  EXPECT_EQ(resumed.world.files["maps/maps.txt"],
            fresh.world.files["maps/maps.txt"]);
  EXPECT_EQ(resumed.world.runs.size(), 2u);  // the second tile only
}

// --list plans as a run does and prints the tiles instead of fetching
// them: the usual reports, one line per tile, their number.
TEST(Driver, ListPrintsTheTilesInsteadOfFetching) {
  // Tiles are placed by their centre. In the first case the second row's longitude step is wider
  // than the first's, 0.749619 against 0.742304 degrees, since meridians converge to the north.
  // The last tile of each row, centred at 9.4846 and 9.4992, lies wholly beyond the east border at
  // 9: these are the 2 tiles the note speaks of. "--resume" has no effect, as listing returns
  // before an index is read.
  const struct {
    const Edition* edition;
    std::vector<std::string> args;
    std::string printed;
    std::string said;  // on standard error
  } cases[] = {
      {&scrape_edition(),
       {"-f", "Dd", "-sla", "47", "-ela", "48", "-slo", "8", "-elo", "9", "-sc",
        "300000", "--list", "--resume", "-md", "none"},
       "Coordinate format set to DD.dddd\n"
       "Downloading in directory: none/  maps which cover area between "
       "borders:\n"
       "  Start Latitude=47.000,  Start Longitude=8.000 End Latitude=48.000 "
       "End Longitude=9.000    with requested scale=300000 and actual "
       "scale=300000\n"
       "m300-47.0000-8.0000 47.000000 8.000000\n"
       "m300-47.0000-8.7423 47.000000 8.742304\n"
       "m300-47.0000-9.4846 47.000000 9.484608\n"
       "m300-47.5192-8.0000 47.519231 8.000000\n"
       "m300-47.5192-8.7496 47.519231 8.749619\n"
       "m300-47.5192-9.4992 47.519231 9.499239\n"
       "Tiles: 6\n",
       "tilegrab: at actual scale 300000 the tiles end 21.4 km short of the "
       "north border and 2 tiles show only ground outside the area; --cover "
       "fetches tiles that cover all of it and none outside.\n"},
      {&direct_edition(),
       {"-wld", "-la", "47", "-lo", "1", "-a", "0", "--list"},
       "\n Using World geografic map view.\n"
       "Coordinate format set to DD.MMmm\n"
       "Downloading in directory: maps/  maps which cover area: 0x0km. with "
       "Centralpoint:\n"
       "  Longitude=1.000, Latitude=47.000    with requested scale=3000000 "
       "and actual scale=3160000 \n"
       "Tiles: 0\n",
       "tilegrab: the area has no size (the south and north borders are both "
       "47.000 degrees, the west and east borders are both 1.000 degrees), so "
       "no tile is fetched; give borders that differ.\n"},
  };
  for (const auto& c : cases) {
    Outcome r;
    run(r, *c.edition, c.args);
    EXPECT_EQ(r.status, 0) << c.edition->name;
    EXPECT_EQ(r.out, c.printed) << c.edition->name;
    // The notes come from planning, so a listing gives them just as a download run would.
    EXPECT_EQ(r.world.err, c.said);
    EXPECT_TRUE(r.world.runs.empty());
    EXPECT_TRUE(r.world.files.empty());
    EXPECT_TRUE(r.world.directories.empty());
  }
}

// A border pair of 47 and 47 leaves no tile to fetch, which is no failure. Unlike a listing, the
// run still opens the index, so maps.txt exists afterwards.
TEST(Driver, NothingFetchedEndsWithZero) {
  Outcome r;
  run(r, scrape_edition(),
      {"-f", "Dd", "-sla", "47", "-ela", "47", "-slo", "8", "-elo", "9", "-md",
       "t"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.world.runs.empty());
  EXPECT_EQ(r.world.files.count("t/maps.txt"), 1u);
}

// "--scales" fetches each scale as a run with "-sc" and that scale alone
// would, one after the other into the same maps directory: the same
// programs, files and index lines, and the same output, except that the
// coordinate line is printed again before each later scale's report and
// one failure count, of every scale's tiles, ends the run.
TEST(Driver, ScalesRunOneAfterTheOther) {
  const std::vector<std::string> area = {"-f",   "Dd",   "-sla", "47",
                                         "-ela", "47.9", "-slo", "8",
                                         "-elo", "8.9",  "-p"};
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    SCOPED_TRACE(e->name);
    // Makes one finished run over the common area, with extra options added at the end and, if
    // asked for, one failing download.
    auto with = [&](std::vector<std::string> extra, bool failing) {
      auto r = std::make_unique<Outcome>();
      testing::ToolPlan tools;
      tools.page = std::string(e->default_signature) + "t_W500H300.gif\">";
      // The first wget call succeeds and the second exits with 1. That costs one tile, hence
      // "Failcount: 1" and status 127 for the run.
      if (failing) tools.wget = {CommandStatus{}, testing::exited(1)};
      testing::install_tools(r->world, tools);
      std::vector<std::string> args = area;
      args.insert(args.end(), extra.begin(), extra.end());
      run(*r, *e, args);
      return r;
    };
    auto first = with({"-sc", "100000"}, true);
    auto second = with({"-sc", "300000"}, false);
    auto both = with({"--scales", "100000,300000"}, true);
    // These are assertions because the comparison below is put together from the two single runs;
    // if they went wrong, it would say nothing.
    ASSERT_EQ(first->status, 127);
    ASSERT_EQ(second->status, 0);
    EXPECT_EQ(both->status, 127);

    const std::string end_one = "\nFailcount: 1\n";
    const std::string end_none = "\nFailcount: 0\n";
    // The substr calls below cut off exactly this many characters, so the endings have to be there
    // first.
    ASSERT_TRUE(first->out.ends_with(end_one));
    ASSERT_TRUE(second->out.ends_with(end_none));
    // The second run's output from its coordinate line on.
    std::size_t line = second->out.find("  Start Latitude=");
    ASSERT_NE(line, std::string::npos);
    // First run without its count, second run from its coordinate line on without its count, then
    // one count for both: 1 + 0 = 1.
    EXPECT_EQ(both->out,
              first->out.substr(0, first->out.size() - end_one.size()) +
                  second->out.substr(
                      line, second->out.size() - line - end_none.size()) +
                  end_one);

    std::vector<std::vector<std::string>> runs = first->world.runs;
    runs.insert(runs.end(), second->world.runs.begin(),
                second->world.runs.end());
    EXPECT_EQ(both->world.runs, runs);
    // Keeps the comparison above from passing merely because the second scale ran nothing.
    EXPECT_GT(second->world.runs.size(), 0u);
    std::map<std::string, std::string> files = first->world.files;
    for (const auto& [path, bytes] : second->world.files)
      files[path] += bytes;  // maps.txt gets both runs' lines
    EXPECT_EQ(both->world.files, files);
  }
}

// A list whose scales all give the same maps fetches them once.
TEST(Driver, ScalesThatGiveTheSameMapsAreFetchedOnce) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    SCOPED_TRACE(e->name);
    const std::vector<std::string> area = {
        "-f", "Dd",   "-sla", "47", "-ela", "47.9", "-slo",
        "8",  "-elo", "8.9",  "-p", "-md",  "t"};
    Outcome once;
    testing::install_tools(once.world, {});
    std::vector<std::string> args = area;
    args.insert(args.end(), {"-sc", "300000"});
    run(once, *e, args);
    Outcome repeated;
    testing::install_tools(repeated.world, {});
    args = area;
    // The list holds a plain repeat and two neighbours that settle on the same maps as 300000. A
    // second plan would show at once, as the coordinate line would be printed again.
    args.insert(args.end(), {"--scales", "300000,299999,300000,310000"});
    run(repeated, *e, args);
    EXPECT_EQ(repeated.out, once.out);
    EXPECT_EQ(repeated.world.runs, once.world.runs);
    EXPECT_EQ(repeated.world.files, once.world.files);
  }
}

// A second run on a maps directory that another run holds is refused
// before it fetches anything; what it printed so far is what it would
// print anyway.
TEST(Driver, MapsDirectoryInUseIsRefused) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    Outcome r;
    r.world.directories.insert("maps");
    // Marks the lock file as held by another process, so this run's attempt to take the lock
    // fails.
    r.world.locked_elsewhere.insert("maps/.tilegrab.lock");
    run(r, *e,
        {"-f", "Dd", "-sla", "47", "-ela", "48", "-slo", "8", "-elo", "9"});
    EXPECT_EQ(r.status, 21) << e->name;
    // The lock is taken after planning but before the first scale report, so the output stops at
    // the open coordinate line.
    EXPECT_EQ(r.out,
              "Coordinate format set to DD.dddd\n"
              "Downloading in directory: maps/  maps which cover area "
              "between borders:\n"
              "  Start Latitude=47.000,  Start Longitude=8.000 End "
              "Latitude=48.000 End Longitude=9.000    ");
    // After the note on the tile the default scale's walk fetches beyond
    // the east border.
    std::size_t second_line = r.world.err.find('\n') + 1;
    // The planning note fills the first line of standard error, so the refusal has to begin right
    // after the first line end.
    EXPECT_TRUE(r.world.err.starts_with("tilegrab: at actual scale "))
        << r.world.err;
    EXPECT_EQ(r.world.err.find("tilegrab: maps/ is in use"), second_line)
        << r.world.err;
    // Files are not checked here: the index is opened before the lock is tried.
    EXPECT_TRUE(r.world.runs.empty()) << e->name;
  }
}

// A stop asked for (SIGINT, SIGTERM) while the run plans ends it before
// the map index is opened, also where nothing is to be fetched, which no
// program or pause would notice.
TEST(Driver, StopAskedForWhilePlanningEndsTheRun) {
  // The statuses follow the shell convention of 128 plus the signal number: 128 + 2 = 130 for
  // SIGINT and 128 + 15 = 143 for SIGTERM.
  const struct {
    int signal;
    int status;
    const char* message;
  } cases[] = {
      {SIGINT, 130, "\n*** Interrupted.\n"},
      {SIGTERM, 143, "\n*** Terminated.\n"},
  };
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    for (const auto& c : cases) {
      Outcome r;
      // Set before the run starts, so the stop is already pending when planning begins.
      r.world.stop_signal = c.signal;
      run(r, *e,
          {"-f", "Dd", "-sla", "47", "-ela", "47", "-slo", "8", "-elo", "9"});
      EXPECT_EQ(r.status, c.status) << e->name;
      // The message starts with a line end because it has to close the coordinate line, whose four
      // blanks come just before it.
      EXPECT_TRUE(r.out.ends_with(std::string("    ") + c.message)) << r.out;
      // The same empty area without a stop does create maps.txt, so this shows that the run ended
      // before the index was opened.
      EXPECT_TRUE(r.world.files.empty()) << e->name;
      EXPECT_TRUE(r.world.runs.empty()) << e->name;
    }
  }
}

// One asked for after the last tile ends the run as interrupted, not as
// done.
TEST(Driver, StopAskedForAfterTheLastTile) {
  Outcome r;
  r.world.directories.insert("maps");
  // The leading slash makes the match cover the whole file name and not just its end.
  const std::string last = "/m198-47.0000-1.8615";
  // Plays wget and gif2png by hand instead of using install_tools, because the signal has to
  // arrive at one exact moment. It captures r by reference, which is fine as r outlives the run.
  r.world.on_run = [&r, last](const std::vector<std::string>& argv) {
    // Named within the working directory, where the programs run.
    const std::string path =
        r.world.run_directory + argv[argv.size() - (argv[0] == "wget" ? 2 : 1)];
    // Drops the four characters of ".gif"; the PNG gets the same name with its own ending.
    std::string tile = path.substr(0, path.size() - 4);
    if (argv[0] == "wget") r.world.files[path] = testing::small_gif();
    if (argv[0] == "gif2png")
      r.world.files[tile + ".png"] = testing::png_header(1332, 1332);
    // The stop arrives while the last tile is being converted, too late for another tile to notice
    // it, so the check after the loop has to.
    if (argv[0] == "gif2png" && tile.ends_with(last))
      r.world.stop_signal = SIGTERM;
    return CommandStatus{};
  };
  // One row of two tiles: the second, at 1.8615, already lies east of the border at 1.1.
  run(r, direct_edition(),
      {"-f", "Dd", "-sla", "47", "-ela", "47.1", "-slo", "1", "-elo", "1.1",
       "-sc", "300000", "-p"});
  EXPECT_EQ(r.status, 143);
  // The run ends before the failure count is printed, so no "Failcount" line appears.
  EXPECT_TRUE(r.out.ends_with("Downloading files:\n\n*** Terminated.\n"))
      << r.out;
  // Two tiles with two programs each, wget and gif2png: the stop did not cut the last one short.
  EXPECT_EQ(r.world.runs.size(), 4u);
  // Both tiles are in the index despite status 143, so a later resumed run can skip them.
  EXPECT_EQ(r.world.files["maps/maps.txt"],
            "FRITZ m198-47.0000-1.0000.png 197500 1332 1332 47.000000 "
            "1.000000\r\n"
            "FRITZ m198-47.0000-1.8615.png 197500 1332 1332 47.000000 "
            "1.861531\r\n");
}

}  // namespace
}  // namespace tilegrab
