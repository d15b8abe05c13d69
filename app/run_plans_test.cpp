/*
 * Exercises the planning of runs on two levels. The planning functions and those that word the
 * notes are called directly, and whole runs go through plan_run with a fake world standing in for
 * files, console and stop signal. Expected tiles come from a second route: the plan is walked
 * again, or a plain area run over the printed borders is planned and its tiles are filtered by the
 * geometry functions. Input files must be put into the world before the run is planned. The status
 * must be checked before the plans, which stay empty when a run ends early.
 */
#include "app/run_plans.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/driver.h"
#include "base/option_values.h"
#include "base/text_format.h"
#include "fetch/fetch_loop.h"
#include "geo/tile_grid.h"
#include "geo/tile_name.h"
#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

using Tiles = std::vector<std::pair<double, double>>;

// Walks the plan anew instead of reading plan.tiles, so it also serves plans from plan_area,
// plan_track and plan_shapes whose tiles are not written down yet. Comparing two results compares
// the order of the walk as well as the exact doubles.
Tiles tiles_of(const ScalePlan& plan) {
  Tiles tiles;
  walk_plan(plan,
            [&](double lat, double lon) { tiles.emplace_back(lat, lon); });
  return tiles;
}

// Gives the edition's defaults plus a "--scales" list; in asked_scales a list that is not empty
// wins over requested_scale.
RunRequest request_with_scales(const Edition& edition,
                               std::vector<int> scales) {
  RunRequest request = start_request(edition);
  request.requested_scales = std::move(scales);
  return request;
}

// Plans one scale as far as same_maps and the step comparisons need, without borders or tiles.
// start_plan comes first because settle_scales works on the overlap dividers it has put into the
// plan.
ScalePlan settled(const Edition& edition, int requested) {
  RunRequest request = start_request(edition);
  ScalePlan plan = start_plan(request, edition);
  settle_scales(plan, request, requested, edition);
  return plan;
}

// The list is passed on as given, repeats included: 300000 appears twice in the last case.
// Dropping repeats is left to the functions that make the plans.
TEST(RunPlans, AskedScalesAreTheListOrTheOneScale) {
  RunRequest request = start_request(direct_edition());
  EXPECT_EQ(asked_scales(request), std::vector<int>{3000000});
  request.requested_scale = 50000;
  EXPECT_EQ(asked_scales(request), std::vector<int>{50000});
  // requested_scale still holds 50000 here, so this also shows that the list replaces the single
  // scale instead of adding to it.
  request.requested_scales = {300000, 100000, 300000};
  EXPECT_EQ(asked_scales(request), (std::vector<int>{300000, 100000, 300000}));
}

TEST(RunPlans, SameMapsWhereTheActualScaleAndTheFetchRuleAgree) {
  // The same pair can differ between editions: 100000 and 150000 share a zoom level in the direct
  // edition, but the scrape edition keeps them apart because their snapped scales differ.
  const struct {
    const Edition* edition;
    int a;
    int b;
    bool same;
  } cases[] = {
      {&direct_edition(), 300000, 290000, true},   // both snap to 300000
      {&direct_edition(), 100000, 150000, true},   // zoom level 25 both
      {&direct_edition(), 1500, 10000, true},      // zoom level 1 both
      {&direct_edition(), 100000, 300000, false},  // 25 and 50
      {&direct_edition(), 1000, 1500, true},       // zoom level 1 both
      {&direct_edition(), 1000, 1200, true},       // 1200 snaps to 1000
      {&scrape_edition(), 1000, 1500, false},
      {&scrape_edition(), 100000, 150000, false},  // the snapped scale
      {&scrape_edition(), 1500, 2000, false},      // though named alike
      {&scrape_edition(), 299999, 300001, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edition->name) + " " + std::to_string(c.a) +
                 " " + std::to_string(c.b));
    // Asked in both directions, since dropping repeated scales must not depend on which of the two
    // plans was made first.
    EXPECT_EQ(same_maps(settled(*c.edition, c.a), settled(*c.edition, c.b)),
              c.same);
    EXPECT_EQ(same_maps(settled(*c.edition, c.b), settled(*c.edition, c.a)),
              c.same);
  }
}

TEST(RunPlans, AnAreaIsPlannedOncePerScaleInTheOrderAsked) {
  // The coordinate line is arbitrary text: the plans have to carry it unchanged, trailing blanks
  // included, rather than format one of their own.
  const ReportedArea area{{47.0, 8.0, 48.0, 9.5}, "  the line    "};
  // In the second case 150000 falls away because 100000 already has its zoom level, and 300000
  // because 290000 snapped to it. Two plans remain from four values, and the first value asked of
  // each group is the one that makes the plan.
  const struct {
    const Edition* edition;
    std::vector<int> asked;
    // Each plan made: the value asked that made it, and its snapped scale.
    std::vector<std::pair<int, int>> made;
  } cases[] = {
      {&direct_edition(),
       {300000, 100000},
       {{300000, 300000}, {100000, 100000}}},
      {&direct_edition(),
       {100000, 290000, 150000, 300000},
       {{100000, 100000}, {290000, 300000}}},
      {&scrape_edition(),
       {100000, 150000, 99999},
       {{100000, 100000}, {150000, 150000}}},
      {&scrape_edition(),
       {1000, 1250, 300000},
       {{1000, 1000}, {300000, 300000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition->name);
    RunRequest request = request_with_scales(*c.edition, c.asked);
    std::vector<ScaleRun> plans = plan_area(request, *c.edition, area);
    ASSERT_EQ(plans.size(), c.made.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
      const ScaleRun& p = plans[i];
      auto [requested, snapped] = c.made[i];
      EXPECT_EQ(p.plan.snapped_scale, snapped);
      EXPECT_EQ(p.coordinate_line, area.coordinate_line);
      EXPECT_EQ(p.plan.borders.end_lon, 9.5);
      // An area run without --cover keeps the whole grid, so no filter may be set on its plan.
      EXPECT_FALSE(p.plan.keep_tile);
      // As a run with "-sc" and that value alone plans it, the announced
      // count made with the value itself.
      ScalePlan one = settled(*c.edition, requested);
      EXPECT_EQ(p.plan.actual_scale, one.actual_scale);
      EXPECT_EQ(p.plan.walk_steps.step_base, one.walk_steps.step_base);
      // The count uses the steps of the value asked, not of the snapped scale: the plan made by
      // 290000 announces the tiles of 290000 although it fetches at 300000. Passing the snapped
      // scale to grid_steps would change what is announced.
      EXPECT_EQ(
          p.announced,
          count_tiles(
              area.borders,
              grid_steps(*c.edition, requested, request.resolution_multiplier,
                         one.lat_overlap_divider, one.lon_overlap_divider)));
    }
  }
}

// A track's plans, each over a grid that a run over the printed borders
// lays the same, fetch exactly the tiles of that grid near the track.
TEST(RunPlans, ATrackFetchesTheTilesOfTheGridNearIt) {
  // The tracks vary what the box depends on: several points, a single point, no width at all, a
  // wide corridor at a high latitude, and signs that change at the equator with a point lying
  // exactly on 180 degrees.
  const struct {
    const char* name;
    std::vector<GeoPoint> track;
    double width_km;
  } cases[] = {
      {"a way across", {{47.02, 8.11}, {47.31, 8.72}, {47.64, 9.43}}, 5},
      {"one point", {{-33.8123, -70.6456}}, 5},
      {"one point, no width", {{46.0001, 7.9999}}, 0},
      {"a wide corridor", {{60.2, 10.0}, {61.0, 11.5}}, 40},
      {"across the equator and the date line", {{-0.4, 179.7}, {0.3, 180}}, 8},
  };
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e->name) + ", " + c.name);
      // Two scales, because the raised north border depends on the tile height and has to be right
      // for each plan separately.
      RunRequest request = request_with_scales(*e, {50000, 300000});
      request.track_width_km = c.width_km;
      std::vector<ScaleRun> plans = plan_track(request, *e, c.track);
      ASSERT_EQ(plans.size(), 2u);
      // The box and the corridor are built here independently of the plan, as the measure its
      // borders and tiles are held against.
      const GeoRect box = track_box(c.track, c.width_km);
      const Corridor corridor(c.track, c.width_km);
      for (const ScaleRun& p : plans) {
        const Borders& b = p.plan.borders;
        EXPECT_EQ(p.coordinate_line, border_line(b));
        // Each border reads back from the coordinate line as it is.
        for (double border : {b.start_lat, b.start_lon, b.end_lat, b.end_lon}) {
          double read = 0;
          // Three decimals are what the coordinate line prints. Exact equality is meant: a border
          // off by one bit could lay a different grid when the printed values are given to another
          // run.
          scan_number(text_format("%.3f", border), read);
          EXPECT_EQ(read, border);
        }
        // Rounding may only move a border outward. A south or west border rounded inward would cut
        // off ground that belongs to the track's box.
        EXPECT_LE(b.start_lat, box.south);
        EXPECT_LE(b.start_lon, box.west);
        EXPECT_GE(b.end_lon, box.east);
        double height = p.plan.walk_steps.step_base * e->tile_height_factor;
        // The north border may exceed the covering value only by the rounding up to a thousandth.
        // With a covering value of 47.6404 it would be 47.641, which is 0.0006 above and so within
        // the 0.001 allowed below.
        EXPECT_GE(
            b.end_lat,
            covering_north(box.north, p.plan.walk_steps.lat_step, height));
        EXPECT_LT(
            b.end_lat,
            covering_north(box.north, p.plan.walk_steps.lat_step, height) +
                0.001);

        // The same plan without the track: an area run over those borders.
        ReportedArea area{b, p.coordinate_line};
        RunRequest alone = start_request(*e);
        // Asks for the scale already snapped, so the comparison run settles on the same scale and
        // steps as the track's plan.
        alone.requested_scale = p.plan.snapped_scale;
        // The plan is copied out of the vector before the temporary goes away at the end of the
        // statement; a reference to it would dangle.
        ScalePlan grid = plan_area(alone, *e, area).front().plan;
        Tiles near;
        for (auto [lat, lon] : tiles_of(grid)) {
          GeoRect r = tile_footprint(grid.walk_steps.step_base,
                                     e->tile_height_factor, lat, lon);
          // Nearness is judged by the ground a tile shows and not by its centre, so a tile whose
          // centre lies outside the corridor still counts when its edge reaches in.
          if (corridor.near(r)) near.emplace_back(lat, lon);
        }
        // Without this check the comparison that follows would also pass for a track that finds no
        // tile at all.
        EXPECT_FALSE(near.empty());
        EXPECT_EQ(tiles_of(p.plan), near);
      }
    }
  }
}

// Input and result of one planned run. The caller fills world.files first; afterwards world holds
// what was printed, made and fetched, and plans stays empty unless plan_run returned.
struct Planned {
  int status = testing::kReturned;
  std::string out;
  std::vector<ScaleRun> plans;
  testing::FakeWorld world;
};

// Runs plan_run with one fake world in all three roles and turns an early end into a status:
// kReturned when it came back, otherwise the exit status. The assignment to p.plans does not
// happen when the run ends inside the call.
void plan(Planned& p, const RunRequest& request, const Edition& edition) {
  p.status = testing::ended_with(
      [&] { p.plans = plan_run(request, edition, p.world, p.world, p.world); });
  // Copied after either outcome, so that refusals can be compared as well as complete runs.
  p.out = p.world.out;
}

const std::string kGpxHead =
    "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
    "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";

TEST(RunPlans, ATrackRunPrintsUpToItsFirstCoordinateLine) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    SCOPED_TRACE(e->name);
    RunRequest request = request_with_scales(*e, {100000, 300000});
    request.track_path = "trip.gpx";
    request.track_width_km = 2.5;
    request.maps_dir = "t/";
    Planned p;
    p.world.files["trip.gpx"] =
        kGpxHead +
        "<wpt lat=\"47.1\" lon=\"8.2\"/><wpt lat=\"47.2\" "
        "lon=\"8.3\"/></gpx>";
    plan(p, request, *e);
    ASSERT_EQ(p.status, testing::kReturned);
    ASSERT_EQ(p.plans.size(), 2u);
    EXPECT_EQ(p.out,
              "Track trip.gpx: 2 points, maps within 2.5 km of it.\n"
              "Downloading in directory: t/  maps which cover area between "
              "borders:\n" +
                  p.plans[0].coordinate_line);
    // The two scales raise the north border by different amounts, so their lines differ. Only the
    // first may be printed while planning; the other belongs to the start of its own scale.
    EXPECT_NE(p.plans[0].coordinate_line, p.plans[1].coordinate_line);
    // Nothing is made or fetched while planning.
    EXPECT_TRUE(p.world.directories.empty());
    EXPECT_TRUE(p.world.runs.empty());
  }
}

// Reads the tiles written down, as the counterpart of tiles_of, which walks for them. The two
// agree as long as laying the tiles on the earth changed nothing.
Tiles listed(const ScalePlan& plan) {
  Tiles tiles;
  for (const GeoPoint& t : plan.tiles) tiles.emplace_back(t.lat, t.lon);
  return tiles;
}

// What a run fetches, counts and lists: every scale's tiles, written down
// by walking its plan, so a track's list holds only the tiles near it.
TEST(RunPlans, EveryScaleHasItsTilesWrittenDown) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    for (bool track : {false, true}) {
      SCOPED_TRACE(std::string(e->name) + (track ? " track" : " area"));
      RunRequest request = request_with_scales(*e, {100000, 300000});
      Planned p;
      // The track runs diagonally through its box, so its filter has tiles to leave out; the area
      // branch keeps every tile of its grid.
      if (track) {
        request.track_path = "trip.gpx";
        request.track_width_km = 1;
        p.world.files["trip.gpx"] =
            kGpxHead +
            "<trk><trkseg><trkpt lat=\"47.0\" lon=\"8.0\"/>"
            "<trkpt lat=\"47.6\" lon=\"9.0\"/></trkseg></trk></gpx>";
      } else {
        request.degrees_minutes = false;
        request.start_lat = 47.1;
        request.end_lat = 47.4;
        request.start_lon = 8.1;
        request.end_lon = 8.6;
      }
      plan(p, request, *e);
      ASSERT_EQ(p.status, testing::kReturned) << p.out;
      ASSERT_EQ(p.plans.size(), 2u);
      for (const ScaleRun& scale : p.plans) {
        EXPECT_FALSE(scale.plan.tiles.empty());
        // Equality holds here because both regions lie well within the earth's limits, so no tile
        // is moved or dropped after the walk.
        EXPECT_EQ(listed(scale.plan), tiles_of(scale.plan));
        // An area announces the count of the scale as asked, which need not match the tiles of the
        // snapped scale. Only a track's number is bound to the list.
        if (track) {
          EXPECT_EQ(scale.announced, static_cast<int>(scale.plan.tiles.size()));
        }
      }
      if (track) {
        // The diagonal leaves tiles of the finer grid out.
        const ScalePlan& finer = p.plans.front().plan;
        Tiles grid;
        // walk_grid knows nothing of the plan's filter, so it yields the full grid that the
        // track's list must be smaller than.
        walk_grid(finer.borders, finer.walk_steps,
                  [&](double lat, double lon) { grid.emplace_back(lat, lon); });
        EXPECT_LT(finer.tiles.size(), grid.size());
      }
    }
  }
}

// Turns borders in decimal degrees into a request. The order in Borders is south, west, north,
// east, and the scale stays at the edition's default unless the test sets one.
RunRequest area_request(const Edition& edition, Borders b) {
  RunRequest request = start_request(edition);
  request.degrees_minutes = false;
  request.start_lat = b.start_lat;
  request.start_lon = b.start_lon;
  request.end_lat = b.end_lat;
  request.end_lon = b.end_lon;
  return request;
}

// Ground beyond the poles is neither fetched nor indexed; longitudes
// beyond 180 degrees are brought back, once each, and one line on
// standard error says what changed.
TEST(RunPlans, TilesAreLaidOnTheEarth) {
  // The first two areas reach over a pole and lose tiles; the last two cross 180 degrees, one from
  // each side, and have tiles moved. All four keep some ground, so none is refused.
  const struct {
    Borders borders;
    const char* said;
  } cases[] = {
      {{-91, -10, -89, 10}, " left out, centred beyond 90 degrees of latitude"},
      {{88, 10, 95, 11}, " left out, centred beyond 90 degrees of latitude"},
      {{47, 179.5, 47.5, 181}, " moved into -180..180 degrees of longitude"},
      {{-10, -182, -9, -179}, " moved into -180..180 degrees of longitude"},
  };
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(e->name) + " " + c.said);
      RunRequest request = area_request(*e, c.borders);
      request.requested_scale = 300000;
      Planned p;
      plan(p, request, *e);
      ASSERT_EQ(p.status, testing::kReturned) << p.out;
      const std::vector<GeoPoint>& tiles = p.plans.front().plan.tiles;
      ASSERT_FALSE(tiles.empty());
      for (const GeoPoint& t : tiles) {
        EXPECT_LE(std::fabs(t.lat), 90.0);
        EXPECT_LE(std::fabs(t.lon), 180.0);
      }
      EXPECT_NE(p.world.err.find(c.said), std::string::npos) << p.world.err;
      // rfind with position 0 can match only at the very start, which makes this a test for a
      // prefix.
      EXPECT_EQ(p.world.err.rfind("tilegrab: ", 0), 0u);
      // One line of what changed; the note on what the walk misses of the
      // area may follow it.
      std::size_t first_end = p.world.err.find('\n');
      // Must stop the test when it fails: adding 1 to npos gives 0, and the rest below would then
      // be the whole text again.
      ASSERT_NE(first_end, std::string::npos);
      EXPECT_NE(p.world.err.substr(0, first_end).find(c.said),
                std::string::npos);
      std::string rest = p.world.err.substr(first_end + 1);
      EXPECT_TRUE(rest.empty() ||
                  rest.starts_with("tilegrab: at actual scale "))
          << rest;
      // Counting line ends allows one further note at most, so the check of its first words covers
      // everything that was printed.
      EXPECT_LE(std::count(rest.begin(), rest.end(), '\n'), 1);
    }
  }
}

TEST(RunPlans, AnAreaWiderThanTheEarthFetchesEachPlaceOnce) {
  // From -180 to 900 is 1080 degrees, three turns of the earth, so two thirds of the walk shows
  // ground already listed.
  RunRequest request = area_request(scrape_edition(), {0, -180, 0.5, 900});
  request.requested_scale = 3000000;
  Planned p;
  plan(p, request, scrape_edition());
  ASSERT_EQ(p.status, testing::kReturned) << p.out;
  const ScalePlan& laid = p.plans.front().plan;
  std::set<std::string> names;
  for (const GeoPoint& t : laid.tiles) {
    EXPECT_LE(std::fabs(t.lon), 180.0);
    // Two tiles at the same place get the same file name, and the second would overwrite the
    // first. The set therefore has as many names as there are tiles only when no place comes
    // twice; the prefix does not matter for that.
    names.insert(tile_name("m", laid.actual_scale, t.lat, t.lon));
  }
  EXPECT_EQ(names.size(), laid.tiles.size());
  EXPECT_NE(p.world.err.find(" left out that show the ground of earlier ones "
                             "again (the area is wider than the earth)"),
            std::string::npos)
      << p.world.err;
  // As many tiles as over one turn of the earth.
  Planned once;
  // The same rows over exactly 360 degrees give the count that the three turns must come down to.
  plan(once, area_request(scrape_edition(), {0, -180, 0.5, 180}),
       scrape_edition());
  ASSERT_EQ(once.status, testing::kReturned);
  EXPECT_EQ(laid.tiles.size(), once.plans.front().plan.tiles.size());
}

TEST(RunPlans, TilesOnTheEarthChangeNothingAndSayNothing) {
  // One row whose two tiles cover the area: nothing to say about it either.
  RunRequest request = area_request(direct_edition(), {47, 8, 47.25, 8.8});
  request.requested_scale = 300000;
  Planned p;
  plan(p, request, direct_edition());
  ASSERT_EQ(p.status, testing::kReturned);
  // The written tiles must be the walked ones bit for bit: bringing longitudes into range may not
  // disturb values that are in range already.
  EXPECT_EQ(listed(p.plans.front().plan), tiles_of(p.plans.front().plan));
  EXPECT_EQ(p.world.err, "");
}

TEST(RunPlans, AnAreaBeyondThePolesIsRefused) {
  const std::string refusal =
      "\n*** The area lies beyond 90 degrees of latitude, where there is no "
      "ground: give latitudes from -90 to 90.\n";
  // The third area only touches the pole with its north border. The fourth has its last hundredth
  // of a degree on the earth and is refused too, while the area from -91 to -89 in the earlier
  // test is planned. The second, half a degree high at three thousand million degrees, shows that
  // huge values are refused the same way.
  for (Borders b :
       {Borders{95, 8, 96, 9}, Borders{3e9, -1e10, 3.0000000005e9, 1},
        Borders{-93, 8, -90, 9}, Borders{-90.5, 8, -89.99, 9}}) {
    SCOPED_TRACE(b.start_lat);
    Planned p;
    plan(p, area_request(direct_edition(), b), direct_edition());
    EXPECT_EQ(p.status, 14);
    // Guards the subtraction below: with a shorter output the unsigned difference would wrap
    // around and substr would throw.
    ASSERT_GE(p.out.size(), refusal.size());
    // Only the end is compared, because a refused area run may have printed its header before the
    // refusal.
    EXPECT_EQ(p.out.substr(p.out.size() - refusal.size()), refusal);
    EXPECT_TRUE(p.world.directories.empty());
  }
}

// Takes the counts in the order of the fields. The printed line has another order: repeated tiles
// are named before moved ones, as the case with 3, 1 and 1 shows.
EarthChanges changes(std::size_t left_out, std::size_t moved,
                     std::size_t repeated) {
  EarthChanges c;
  c.left_out = left_out;
  c.moved = moved;
  c.repeated = repeated;
  return c;
}

// Each count that is zero leaves its part out, and the others are joined by semicolons behind a
// single prefix. The wording follows the number: one tile "shows" and keeps "the same place", two
// keep "the same places".
TEST(RunPlans, TheLineOfWhatLayingOnTheEarthChanged) {
  EXPECT_EQ(earth_changes_line(changes(0, 0, 0)), "");
  EXPECT_EQ(earth_changes_line(changes(1, 0, 0)),
            "tilegrab: 1 tile left out, centred beyond 90 degrees of "
            "latitude.\n");
  EXPECT_EQ(earth_changes_line(changes(0, 2, 0)),
            "tilegrab: 2 tiles moved into -180..180 degrees of longitude, "
            "the same places on earth.\n");
  EXPECT_EQ(earth_changes_line(changes(3, 1, 1)),
            "tilegrab: 3 tiles left out, centred beyond 90 degrees of "
            "latitude; 1 tile left out that shows the ground of earlier ones "
            "again (the area is wider than the earth); 1 tile moved into "
            "-180..180 degrees of longitude, the same place on earth.\n");
}

TEST(RunPlans, TheNotesOnWhatAnAreasWalkMissesAndOnAnAreaOfNoSize) {
  // Distances are printed with three significant digits, so 7.912 becomes 7.91 while 0.0123 stays
  // whole. Within a scale the two findings are joined by "and", scales are separated by
  // semicolons, and the advice comes once at the end.
  const struct {
    std::vector<ScaleShortfall> scales;
    const char* line;
  } cases[] = {
      {{}, ""},
      {{{98750, 7.912, 0}},
       "tilegrab: at actual scale 98750 the tiles end 7.91 km short of the "
       "north border; --cover fetches tiles that cover all of it and none "
       "outside.\n"},
      {{{300000, 0, 1}},
       "tilegrab: at actual scale 300000 1 tile shows only ground outside the "
       "area; --cover fetches tiles that cover all of it and none outside.\n"},
      {{{3950, 0.0123, 2}, {197500, 18.8, 0}},
       "tilegrab: at actual scale 3950 the tiles end 0.0123 km short of the "
       "north border and 2 tiles show only ground outside the area; at actual "
       "scale 197500 the tiles end 18.8 km short of the north border; --cover "
       "fetches tiles that cover all of it and none outside.\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortfall_line(c.scales), c.line);
  // Here both pairs of borders differ. One equal pair is enough for the note, and when both are
  // equal, as in the last case, both are named.
  EXPECT_EQ(no_size_line({47, 8, 47.5, 9}), "");
  EXPECT_EQ(no_size_line({47, 8, 47, 9}),
            "tilegrab: the area has no size (the south and north borders are "
            "both 47.000 degrees), so no tile is fetched; give borders that "
            "differ.\n");
  EXPECT_EQ(no_size_line({-1.5, -0.25, -1.5, -0.25}),
            "tilegrab: the area has no size (the south and north borders are "
            "both -1.500 degrees, the west and east borders are both -0.250 "
            "degrees), so no tile is fetched; give borders that differ.\n");
}

// A track across 180 degrees is planned along its 22 km, not around the
// earth; its tiles come back into -180..180.
TEST(RunPlans, ATrackAcross180DegreesTakesTheTilesAlongIt) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    SCOPED_TRACE(e->name);
    RunRequest request = request_with_scales(*e, {100000});
    request.track_path = "trip.gpx";
    request.track_width_km = 1;
    Planned p;
    p.world.files["trip.gpx"] =
        kGpxHead +
        "<trk><trkseg><trkpt lat=\"-16.5\" lon=\"179.9\"/>"
        "<trkpt lat=\"-16.5\" lon=\"-179.9\"/></trkseg></trk></gpx>";
    plan(p, request, *e);
    ASSERT_EQ(p.status, testing::kReturned) << p.out;
    const ScaleRun& scale = p.plans.front();
    // The bound tells the short way from the long one: the points are 0.2 degrees apart across the
    // line, but 359.8 degrees the other way round.
    EXPECT_LT(scale.plan.tiles.size(), 20u);
    EXPECT_GT(scale.plan.tiles.size(), 1u);
    EXPECT_EQ(scale.announced, static_cast<int>(scale.plan.tiles.size()));
    bool east = false, west = false;
    for (const GeoPoint& t : scale.plan.tiles) {
      EXPECT_LE(std::fabs(t.lon), 180.0);
      // Tiles from both sides must appear. A plan that stopped at 180 degrees would have few tiles
      // too and pass the bound above.
      east = east || t.lon > 179;
      west = west || t.lon < -179;
    }
    EXPECT_TRUE(east && west);
  }
}

// Near the pole the box spans the earth once, and no row lies beyond it.
TEST(RunPlans, ATrackNearThePoleStaysOnTheEarth) {
  RunRequest request = request_with_scales(direct_edition(), {1000000});
  request.track_path = "trip.gpx";
  Planned p;
  p.world.files["trip.gpx"] =
      kGpxHead +
      "<trk><trkseg><trkpt lat=\"89.9\" lon=\"0\"/>"
      "<trkpt lat=\"89.95\" lon=\"90\"/></trkseg></trk></gpx>";
  plan(p, request, direct_edition());
  ASSERT_EQ(p.status, testing::kReturned) << p.out;
  const ScalePlan& laid = p.plans.front().plan;
  // The extra thousandth leaves room for borders moved outward to three decimals; the same holds
  // for the north border below.
  EXPECT_LE(laid.borders.end_lon - laid.borders.start_lon, 360.001);
  EXPECT_LE(laid.borders.end_lat, 90.001);
  ASSERT_FALSE(laid.tiles.empty());
  for (const GeoPoint& t : laid.tiles) {
    EXPECT_LE(t.lat, 90.0);
    EXPECT_LE(std::fabs(t.lon), 180.0);
  }
}

// One scale with more tiles than a run could fetch refuses the whole run
// before anything is made, whichever place it has in the list.
TEST(RunPlans, AScaleWithTooManyTilesRefusesTheRun) {
  // Both orders are tried because the scale that fits may already be settled when the other one is
  // refused. The outcome must be the same either way.
  for (const std::vector<int>& scales :
       {std::vector<int>{300000, 1500}, std::vector<int>{1500, 300000}}) {
    SCOPED_TRACE(scales.front());
    RunRequest request = request_with_scales(direct_edition(), scales);
    request.degrees_minutes = false;
    request.start_lat = 0;
    request.end_lat = 60;
    request.start_lon = 0;
    request.end_lon = 60;
    Planned p;
    plan(p, request, direct_edition());
    EXPECT_EQ(p.status, 14);
    // The message names the actual scale, 3950, which the asked 1500 settles on in this edition,
    // and not the value that was typed.
    EXPECT_EQ(p.world.err,
              "tilegrab: more than 1000000 tiles cover this area at scale "
              "3950; choose a larger scale or a smaller area.\n");
    EXPECT_TRUE(p.world.directories.empty());
    EXPECT_TRUE(p.world.runs.empty());
  }
}

// Writes one track segment. %g keeps six significant digits, which is enough for the whole degrees
// used here but would round finer coordinates.
std::string gpx_of(const std::vector<GeoPoint>& points) {
  std::string gpx = kGpxHead + "<trk><trkseg>";
  for (GeoPoint p : points)
    gpx += text_format("<trkpt lat=\"%g\" lon=\"%g\"/>", p.lat, p.lon);
  return gpx + "</trkseg></trk></gpx>";
}

TEST(RunPlans, ATrackAtTheFinestScaleAnnouncesItsTiles) {
  RunRequest request = request_with_scales(scrape_edition(), {1000, 300000});
  request.track_path = "trip.gpx";
  Planned p;
  p.world.files["trip.gpx"] = gpx_of({{47, 8}});
  plan(p, request, scrape_edition());
  ASSERT_EQ(p.status, testing::kReturned) << p.out;
  ASSERT_EQ(p.plans.size(), 2u);
  // The finest scale needs many more tiles for the same ground.
  EXPECT_GT(p.plans[0].announced, p.plans[1].announced);
  // No --width is given, so the default width applies. The announced number has to be the count of
  // tiles kept near the point, not that of the grid over its box.
  EXPECT_EQ(static_cast<std::size_t>(p.plans[0].announced),
            p.plans[0].plan.tiles.size());
  // At this scale a tile is far larger than at the finest one, yet the ground around the point
  // must still give at least one.
  EXPECT_GT(p.plans[1].announced, 0);
}

// Asks to stop once the tiles are planned (the coordinate line printed),
// from its second question on: the walk has begun by then.
class StopSoonWorld : public testing::FakeWorld {
 public:
  int asked_while_planning = 0;
  // Returns 0 for "go on" or the number of the signal. Questions before the coordinate line is
  // printed are not counted, so reading the track file cannot use up the first one.
  int stop_requested() override {
    if (out.find("Start Latitude") == std::string::npos) return 0;
    // The first question after the line gets 0, and the second and all later ones get SIGTERM. A
    // walk that asked only once at its beginning would therefore not be stopped.
    return ++asked_while_planning > 1 ? SIGTERM : 0;
  }
};

// A track's tiles are counted and written down in one walk, which looks
// for a stop as it goes: a thin track across most of the globe at a fine
// scale lays a grid of about a billion tiles, of which it keeps a few.
TEST(RunPlans, AStopWhileATracksTilesAreCountedEndsTheRun) {
  // The fine scale makes the grid so large that walking it to the end would take very long, so the
  // test also shows that the walk asks at intervals.
  RunRequest request = request_with_scales(direct_edition(), {1500});
  request.track_path = "trip.gpx";
  request.track_width_km = 0;
  StopSoonWorld world;
  world.files["trip.gpx"] = gpx_of({{-60, -170}, {60, 170}});
  // Calls plan_run directly because Planned holds a plain FakeWorld and could not answer with a
  // stop.
  int status = testing::ended_with(
      [&] { plan_run(request, direct_edition(), world, world, world); });
  // 143 is 128 plus 15, the number of SIGTERM, as shells report a process ended by that signal.
  EXPECT_EQ(status, 143);
  // The coordinate line is still open when the stop comes, so the message begins with a line break
  // of its own after the line's trailing blanks.
  EXPECT_TRUE(world.out.ends_with("    \n*** Terminated.\n")) << world.out;
  EXPECT_TRUE(world.directories.empty());
}

// Asks to stop from its `after`th question on.
class StopLaterWorld : public testing::FakeWorld {
 public:
  int asked = 0;
  // The number of the first question answered with a stop: 1 stops at once, 2 lets one question
  // pass. Each later question gets the signal as well.
  int after = 1;
  int stop_requested() override { return ++asked >= after ? SIGTERM : 0; }
};

// A long GeoJSON file is read looking for a stop: one asked for while it
// is read ends the run before a line of the run is printed.
TEST(RunPlans, AStopWhileAPolygonFileIsReadEndsTheRun) {
  RunRequest request = request_with_scales(direct_edition(), {100000});
  request.polygon_path = "area.geojson";
  StopLaterWorld world;
  std::string features;
  // Twenty thousand small polygons make the file long enough for the reader to ask more than once.
  // A short file could be finished before the second question.
  for (int i = 0; i < 20000; ++i)
    features += std::string(i == 0 ? "" : ",") +
                "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Polygon\","
                "\"coordinates\":[[[8,47],[9,47],[9,48],[8,47]]]}}";
  world.files["area.geojson"] =
      "{\"type\":\"FeatureCollection\",\"features\":[" + features + "]}";
  world.after = 2;
  int status = testing::ended_with(
      [&] { plan_run(request, direct_edition(), world, world, world); });
  EXPECT_EQ(status, 143);
  // The message is the whole output: the line about the polygon file is printed only after the
  // file has been read completely.
  EXPECT_EQ(world.out, "\n*** Terminated.\n");
  // It was asked while the file was read, not only once.
  EXPECT_EQ(world.asked, 2);
}

// More tiles near a track than a run could fetch refuse it with 14, as an
// area's do, once the walk has found one more than the bound.
TEST(RunPlans, ATrackWithTooManyTilesRefusesTheRun) {
  RunRequest request = request_with_scales(direct_edition(), {1500});
  request.track_path = "trip.gpx";
  // A corridor of 3000 km around a single point keeps far more than a million tiles at this scale.
  // The bound thus applies to the tiles kept, unlike in the test of the thin track, whose huge
  // grid alone refuses nothing.
  request.track_width_km = 3000;
  Planned p;
  p.world.files["trip.gpx"] = gpx_of({{0, 0}});
  plan(p, request, direct_edition());
  EXPECT_EQ(p.status, 14);
  EXPECT_EQ(p.world.err,
            "tilegrab: more than 1000000 tiles cover this area at scale "
            "3950; choose a larger scale or a smaller area.\n");
  EXPECT_TRUE(p.world.directories.empty());
}

TEST(RunPlans, ATrackFileThatCannotServeIsRefused) {
  const std::string usable =
      ". --track needs a GPX file with track, route or way points.\n";
  // Two statuses are kept apart: 19 for a file that cannot be read, 20 for one that was read but
  // does not serve. The oversized file is 65 MiB of blanks, one more than the limit, and is
  // refused for its size rather than for having no points.
  const struct {
    const char* name;
    std::optional<std::string> file;  // nullopt: no such file
    std::string out;
    int status;
  } cases[] = {
      {"missing", std::nullopt,
       "\n*** Can't read the track file trip.gpx; check the path given to "
       "--track.\n",
       19},
      {"empty", "",
       "\n*** Can't use trip.gpx as a track: the file is empty" + usable, 20},
      {"no point", kGpxHead + "</gpx>",
       "\n*** Can't use trip.gpx as a track: no track, route or way point in "
       "the file" +
           usable,
       20},
      {"out of range", kGpxHead + "<wpt lat=\"91\" lon=\"8\"/></gpx>",
       "\n*** Can't use trip.gpx as a track: line 3: <wpt> lat=\"91\" lies "
       "outside -90 to 90" +
           usable,
       20},
      {"too large", std::string(std::size_t{65} << 20, ' '),
       "\n*** Can't use trip.gpx as a track: the file is larger than 64 MiB" +
           usable,
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunRequest request = start_request(direct_edition());
    request.track_path = "trip.gpx";
    Planned p;
    // When the case has no file the entry is left out altogether, so the world has no such file,
    // which differs from the empty one.
    if (c.file) p.world.files["trip.gpx"] = *c.file;
    plan(p, request, direct_edition());
    EXPECT_EQ(p.status, c.status);
    // The complete output is compared, so nothing about the run may be printed before the refusal.
    EXPECT_EQ(p.out, c.out);
    EXPECT_TRUE(p.world.directories.empty());
  }
}

// An L from 47 to 48.2 N and 8 to 9.6 E with a hole in its foot, as
// (lat, lon): the notch and the hole are several tiles wide at 1:50000.
const std::vector<AreaPolygon> kLWithAHole{
    {{{{47.0, 8.0},
       {47.0, 9.6},
       {47.6, 9.6},
       {47.6, 8.8},
       {48.2, 8.8},
       {48.2, 8.0}},
      {{47.15, 8.6}, {47.15, 9.2}, {47.45, 9.2}, {47.45, 8.6}}}}};

// A polygon's plans lay the grid a run over the printed borders lays and
// fetch exactly its tiles that meet the area grown by the margin; with a
// track too, those and the tiles near the track.
TEST(RunPlans, AnAreaFetchesTheTilesOfTheGridThatMeetIt) {
  // The track begins west of the L and ends in its notch, so it widens the box and adds tiles that
  // the area alone would leave out.
  const std::vector<GeoPoint> track{{47.7, 7.6}, {47.9, 9.2}};
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    for (double margin_km : {0.0, 3.0}) {
      for (bool with_track : {false, true}) {
        SCOPED_TRACE(std::string(e->name) + " " + std::to_string(margin_km) +
                     (with_track ? " with a track" : ""));
        RunRequest request = request_with_scales(*e, {50000});
        // One value serves as the track's width and the polygon's margin. With 0 the margin counts
        // as not given and the track's corridor has no width either, so only tiles the track
        // itself touches are added.
        request.track_width_km = margin_km;
        request.width_given = margin_km > 0;
        std::vector<GeoPoint> none;
        std::vector<ScaleRun> plans =
            plan_shapes(request, *e, with_track ? track : none, kLWithAHole);
        ASSERT_EQ(plans.size(), 1u);
        const ScaleRun& p = plans.front();
        const Borders& b = p.plan.borders;
        GeoRect box = area_box(kLWithAHole, margin_km);
        if (with_track) {
          // Corridor's default width when --width is left out.
          EXPECT_LE(b.start_lon, 7.6);
          EXPECT_GE(b.end_lat, 47.9);
        }
        // The box of the area alone is a lower bound in both cases; with a track the borders may
        // lie further out.
        EXPECT_LE(b.start_lat, box.south);
        EXPECT_LE(b.start_lon, box.west);
        EXPECT_GE(b.end_lon, box.east);
        EXPECT_GE(b.end_lat, box.north);

        ReportedArea area{b, p.coordinate_line};
        RunRequest alone = start_request(*e);
        alone.requested_scale = p.plan.snapped_scale;
        ScalePlan grid = plan_area(alone, *e, area).front().plan;
        // Built in every case but consulted only when the plan was made with the track.
        const Corridor corridor(track, request.track_width_km);
        Tiles kept, in_hole, in_notch;
        for (auto [lat, lon] : tiles_of(grid)) {
          GeoRect r = tile_footprint(grid.walk_steps.step_base,
                                     e->tile_height_factor, lat, lon);
          bool meets = footprint_meets_area(r, kLWithAHole, margin_km);
          // A tile is kept when either shape wants it, and it is listed once even if both do.
          if (meets || (with_track && corridor.near(r)))
            kept.emplace_back(lat, lon);
          // This window lies inside the hole, at least a tenth of a degree of latitude (about 11
          // km) from its edges, so the margin of 3 km cannot reach its middle. The window for the
          // notch below keeps its distance in the same way.
          if (!meets && lat > 47.25 && lat < 47.35 && lon > 8.8 && lon < 9.0)
            in_hole.emplace_back(lat, lon);
          if (!meets && lat > 47.9 && lat < 48.1 && lon > 9.1 && lon < 9.4)
            in_notch.emplace_back(lat, lon);
        }
        EXPECT_EQ(tiles_of(p.plan), kept);
        // The announced count is plan_run's, made when the tiles are
        // written down (ATrackAtTheFinestScaleAnnouncesItsTiles).
        // Tiles of the notch and of the hole are left out.
        EXPECT_FALSE(in_notch.empty());
        // Together with the equality above, these checks show that hole and notch are really open.
        // If the hole were taken as solid ground, its tiles would meet the area and none would be
        // collected here.
        EXPECT_FALSE(in_hole.empty());
      }
    }
  }
}

// KML writes longitude before latitude. The ring repeats its first point to close itself, which is
// why five coordinates are reported as a polygon of 4 points.
const std::string kSquareKml =
    "<kml><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>"
    "8.1,47.1 8.3,47.1 8.3,47.3 8.1,47.3 8.1,47.1"
    "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"
    "</kml>";

TEST(RunPlans, APolygonRunPrintsUpToItsFirstCoordinateLine) {
  // The last case has no width given: the track then takes its default of 5 km, while the polygon
  // gets no margin and is only met.
  const struct {
    const char* name;
    bool track;
    bool width;
    std::string lines;
  } cases[] = {
      {"a polygon", false, false,
       "Polygon area.kml (KML): 1 polygon of 4 points, maps that meet it.\n"},
      {"with a margin", false, true,
       "Polygon area.kml (KML): 1 polygon of 4 points, maps within 1.5 km "
       "of it.\n"},
      {"with a track", true, false,
       "Track trip.gpx: 1 point, maps within 5 km of it.\n"
       "Polygon area.kml (KML): 1 polygon of 4 points, maps that meet it.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunRequest request = request_with_scales(direct_edition(), {100000});
    request.polygon_path = "area.kml";
    request.maps_dir = "p/";
    Planned p;
    p.world.files["area.kml"] = kSquareKml;
    if (c.track) {
      request.track_path = "trip.gpx";
      p.world.files["trip.gpx"] =
          kGpxHead + "<wpt lat=\"47.5\" lon=\"8.5\"/></gpx>";
    }
    if (c.width) {
      // Both fields are needed: the width has a default that must not grow a polygon, so
      // width_given says whether it was asked for.
      request.track_width_km = 1.5;
      request.width_given = true;
    }
    plan(p, request, direct_edition());
    ASSERT_EQ(p.status, testing::kReturned) << p.out;
    // The polygon and track lines come before the header, and the output ends with the open
    // coordinate line of the first scale.
    EXPECT_EQ(p.out, c.lines +
                         "Downloading in directory: p/  maps which cover area "
                         "between borders:\n" +
                         p.plans[0].coordinate_line);
    EXPECT_FALSE(p.plans[0].plan.tiles.empty());
    EXPECT_TRUE(p.world.directories.empty());
    EXPECT_TRUE(p.world.runs.empty());
  }
}

// A polygon across 180 degrees is planned along its degree, not around the
// earth: as many tiles as the same box at 100 degrees, in either format,
// brought back into -180..180.
TEST(RunPlans, APolygonAcross180DegreesTakesTheTilesOfItsBox) {
  // The ring goes round the box from its south-west corner and returns to it, as GeoJSON requires.
  // Across the line, west is 179.5 and east is -179.5, so the numbers alone look like a box of 359
  // degrees.
  auto geojson = [](double west, double east) {
    std::string w = std::to_string(west), e = std::to_string(east);
    return "{\"type\":\"Polygon\",\"coordinates\":[[[" + w + ",-16],[" + e +
           ",-16],[" + e + ",-15],[" + w + ",-15],[" + w + ",-16]]]}";
  };
  // The same ring as in the GeoJSON text, so that both readers must arrive at the same plan.
  auto kml = [](double west, double east) {
    std::string w = std::to_string(west), e = std::to_string(east);
    return "<kml><Placemark><Polygon><outerBoundaryIs><LinearRing>"
           "<coordinates>" +
           w + ",-16 " + e + ",-16 " + e + ",-15 " + w + ",-15 " + w +
           ",-16</coordinates></LinearRing></outerBoundaryIs></Polygon>"
           "</Placemark></kml>";
  };
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    for (bool as_kml : {false, true}) {
      SCOPED_TRACE(std::string(e->name) + (as_kml ? " KML" : " GeoJSON"));
      // Plans a box between two longitudes through a whole run. It uses EXPECT because ASSERT
      // returns without a value and cannot stand in a function that returns one; an ended run
      // therefore yields an empty list instead of reading plans.front().
      auto tiles = [&](double west, double east) {
        RunRequest request = request_with_scales(*e, {100000});
        // The name has no extension, so the format has to be recognised from the content.
        request.polygon_path = "area";
        Planned p;
        p.world.files["area"] = as_kml ? kml(west, east) : geojson(west, east);
        plan(p, request, *e);
        EXPECT_EQ(p.status, testing::kReturned) << p.out;
        return p.plans.empty() ? std::vector<GeoPoint>{}
                               : p.plans.front().plan.tiles;
      };
      // A box of the same width and latitudes away from the line gives the expected count, with no
      // need to fix a number for each edition.
      std::vector<GeoPoint> at_100 = tiles(99.5, 100.5);
      std::vector<GeoPoint> across = tiles(179.5, -179.5);
      ASSERT_GT(at_100.size(), 1u);
      EXPECT_EQ(across.size(), at_100.size());
      bool east = false, west = false;
      for (const GeoPoint& t : across) {
        EXPECT_LE(std::fabs(t.lon), 180.0);
        // Tiles must lie within a degree of the line. This catches a plan of the right size laid
        // at the wrong place.
        EXPECT_GE(std::fabs(t.lon), 179.0);
        east = east || t.lon > 0;
        west = west || t.lon < 0;
      }
      EXPECT_TRUE(east && west);
    }
  }
}

TEST(RunPlans, APolygonFileThatCannotServeIsRefused) {
  const std::string usable =
      ". --polygon needs a GeoJSON or KML file with a polygon.\n";
  // As for tracks, an unreadable file and an unusable one have statuses of their own, here 24 and
  // 25, so a script can tell which option's file failed and how.
  const struct {
    const char* name;
    std::optional<std::string> file;  // nullopt: no such file
    bool track;
    std::string out;
    int status;
  } cases[] = {
      {"missing", std::nullopt, false,
       "\n*** Can't read the polygon file area.kml; check the path given to "
       "--polygon.\n",
       24},
      {"empty", "", false,
       "\n*** Can't use area.kml as a polygon: the file is empty" + usable, 25},
      {"a track for a polygon", kGpxHead + "<wpt lat=\"1\" lon=\"2\"/></gpx>",
       false,
       "\n*** Can't use area.kml as a polygon: line 2: the root element is "
       "<gpx>, not <kml>: not a KML file" +
           usable,
       25},
      {"too large", std::string(std::size_t{65} << 20, ' '), false,
       "\n*** Can't use area.kml as a polygon: the file is larger than 64 "
       "MiB" +
           usable,
       25},
      // The track, read first, is good; nothing is printed about it.
      {"with a track", "{\"type\": \"Point\", \"coordinates\": [1, 2]}", true,
       "\n*** Can't use area.kml as a polygon: no Polygon or MultiPolygon in "
       "the file" +
           usable,
       25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunRequest request = start_request(direct_edition());
    request.polygon_path = "area.kml";
    Planned p;
    if (c.file) p.world.files["area.kml"] = *c.file;
    // The track file is complete and readable, so the refusal can only come from the polygon file.
    if (c.track) {
      request.track_path = "trip.gpx";
      p.world.files["trip.gpx"] =
          kGpxHead + "<wpt lat=\"47.5\" lon=\"8.5\"/></gpx>";
    }
    plan(p, request, direct_edition());
    EXPECT_EQ(p.status, c.status);
    // Both files must have been read before either gets its line; otherwise the track's line would
    // stand before the refusal in the last case.
    EXPECT_EQ(p.out, c.out);
    EXPECT_TRUE(p.world.directories.empty());
  }
}

}  // namespace
}  // namespace tilegrab
