/*
 * Runs the driver against a fake world and compares printed text, exit status, started programs
 * and written files with what is expected. Most tests go through the run() helper, which builds an
 * argument vector, calls run_tilegrab and leaves the results in an Outcome. The tests of start and
 * derived values call start_settings, parse_options and derive_values directly, in the order the
 * driver uses, because run_tilegrab does not hand its settings back.
 */
#include "core/driver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/options.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

// Holds the fake world itself, so that a test can still look at its files and started programs
// after the run. The status has no value until run() has been called.
struct Outcome {
  std::string out;
  int status;
  testing::FakeWorld world;
};

void run(Outcome& r, const Edition& edition,
         const std::vector<std::string>& args) {
  // Parsing begins at argument 1, so slot 0 needs a program name. The other pointers refer into
  // args, which outlives the call.
  std::vector<const char*> argv{"tilegrab"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  r.status = run_tilegrab(static_cast<int>(argv.size()), argv.data(), edition,
                          r.world);
  r.out = r.world.out;
}

// An empty command line parses without complaint, so the run gets as far as resolving the coverage
// area and ends there with 10. The notation and directory lines are already out by then, but no
// program has been started.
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
    EXPECT_TRUE(r.world.runs.empty());
  }
}

// Arguments are handled left to right: -p is taken, then -h ends the run with 0. The unknown
// option behind it is never looked up, otherwise the status would be 4.
TEST(Driver, HelpPrintsNoNotationLine) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    Outcome r;
    run(r, *e, {"-p", "-h", "-unknown"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(e->usage) + std::string(e->example));
  }
}

// In the direct edition -r 1 raises the multiplier to 1.5, so the size is 1332 * 1.5 = 1998 and
// the longitude divider 10 * 1.5 / 1.5 = 10. A later -R 0 overrides it. The scrape edition keeps
// its size and divider whatever these options say.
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
    RunSettings s = start_settings(*c.edition);
    testing::FakeWorld world;
    std::vector<const char*> argv{"tilegrab"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    parse_options(static_cast<int>(argv.size()), argv.data(), *c.edition, s,
                  world);
    // Has to follow parse_options, or the cases with -r would still show the edition's start
    // multiplier.
    derive_values(s, *c.edition);
    EXPECT_EQ(s._h_res, c.res) << c.edition->name;
    EXPECT_EQ(s._v_res, c.res) << c.edition->name;
    EXPECT_EQ(s._LAT_OVERLAP_DIVIDER, c.lat_divider) << c.edition->name;
    EXPECT_EQ(s._LON_OVERLAP_DIVIDER, c.lon_divider) << c.edition->name;
  }
}

TEST(Driver, StartSettingsOfEachEdition) {
  RunSettings d = start_settings(direct_edition());
  RunSettings s = start_settings(scrape_edition());
  EXPECT_EQ(d._RES_MULTUPLYER, 1.0);
  EXPECT_EQ(s._RES_MULTUPLYER, 1.5);
  EXPECT_EQ(d.signature, "");
  EXPECT_EQ(s.signature, scrape_edition().default_signature);
  for (const RunSettings* r : {&d, &s}) {
    // All eight coordinates and area sizes must start as kUnset, so that a value given by an
    // option can be told from one left out.
    for (double v : {r->_lat, r->_lon, r->_slat, r->_endlat, r->_slon,
                     r->_endlon, r->_areax, r->_areay})
      EXPECT_EQ(v, kUnset);
    EXPECT_EQ(r->_scale, 3000000);
  }
}

// The scale report continues the coordinate line, and the count is made
// with the requested scale even where the snapped one differs.
TEST(Driver, PlanningUpToTheAnnouncement) {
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
      // 1250 snaps to 1000: six tiles counted at 1250 (twelve at 1000), none
      // fetched.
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
       "Downloading files:\n"
       "\nFailcount: 0\n"},
  };
  // Only the start of the output is compared, as long as the expected text, so the first two cases
  // do not depend on what fetching prints. Their 3000000 becomes 3160000 in the direct edition
  // because zoom level 800 times 3950 is the nearest it offers.
  for (const auto& c : cases) {
    Outcome r;
    run(r, *c.edition, c.args);
    EXPECT_EQ(r.out.substr(0, c.planning.size()), c.planning)
        << c.edition->name;
  }
}

TEST(Driver, NothingFetchedEndsWithZero) {
  Outcome r;
  run(r, scrape_edition(),
      {"-f", "Dd", "-sla", "47", "-ela", "48", "-slo", "8", "-elo", "9", "-sc",
       "1000", "-md", "t"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.world.runs.empty());
  // The index file exists although no program was started. Its path also shows that "-md t" was
  // stored as "t/".
  EXPECT_EQ(r.world.files.count("t/maps.txt"), 1u);
}

}  // namespace
}  // namespace tilegrab
