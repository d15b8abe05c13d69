#include "geo/corridor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "geo/tile_grid.h"

namespace tilegrab {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kScrapeFactor = 1000.0 / 780.0;

double cos_deg(double degrees) {
  return std::fabs(std::cos(degrees * kPi / 180));
}

// A grid as the walk lays it: its step base, its latitude step, how tall
// a tile's ground is in step bases, and the overlap dividers.
struct Grid {
  double step_base;
  double lat_step;
  double lat_factor;
  double lat_divider = 10;
  double lon_divider = 10;

  double footprint_height() const { return step_base * lat_factor; }
  GeoRect footprint(double lat, double lon) const {
    return tile_footprint(step_base, lat_factor, lat, lon);
  }
};

// The two editions' grids: an image of the direct service is 1.2 step
// bases tall, a scraped one 1000 / 780; the rows lie that less the
// overlap apart.
Grid direct_grid(double step_base, double lon_divider = 10) {
  return {step_base, (step_base - step_base / 10) * 1.2, 1.2, 10, lon_divider};
}

Grid scrape_grid(double step_base) {
  double m = step_base * 1000.0;
  return {step_base, (m - m / 10) / 780.0, kScrapeFactor, 10, 10};
}

const Grid kDirectGrid = direct_grid(0.1);

struct Tile {
  int row;
  int column;
  double lat;
  double lon;
};

// The tiles of the grid over the box in the walk's order: rows from the
// south border one latitude step apart while below the north border; in
// each row from the west border one longitude step apart, up to the first
// tile at or past the east border.
std::vector<Tile> walk(const Grid& grid, const GeoRect& box) {
  std::vector<Tile> tiles;
  int row = 0;
  for (double lat = box.south; lat < box.north; lat += grid.lat_step, ++row) {
    double lon_step = longitude_step(grid.step_base, grid.lon_divider, lat);
    double lon = box.west;
    int column = 0;
    tiles.push_back({row, column, lat, lon});
    while (lon < box.east) {
      lon += lon_step;
      tiles.push_back({row, ++column, lat, lon});
    }
  }
  return tiles;
}

std::vector<Tile> selected(const Grid& grid, const GeoRect& box,
                           const Corridor& corridor) {
  std::vector<Tile> chosen;
  for (const Tile& t : walk(grid, box)) {
    if (corridor.near(grid.footprint(t.lat, t.lon))) chosen.push_back(t);
  }
  return chosen;
}

// The box over the track, its north border moved so that the rows show the
// ground up to the grown box's north border.
GeoRect covered_box(const Grid& grid, const std::vector<GeoPoint>& track,
                    double width_km) {
  GeoRect box = track_box(track, width_km);
  box.north = covering_north(box.north, grid.lat_step, grid.footprint_height());
  return box;
}

bool inside(const GeoRect& r, GeoPoint p) {
  return r.south <= p.lat && p.lat <= r.north && r.west <= p.lon &&
         p.lon <= r.east;
}

bool shown(const Grid& grid, const std::vector<Tile>& tiles, GeoPoint p) {
  return std::any_of(tiles.begin(), tiles.end(), [&](const Tile& t) {
    return inside(grid.footprint(t.lat, t.lon), p);
  });
}

// The point `km` away from p in the direction `degrees` (0 east, 90
// north), in the plane around p.
GeoPoint offset(GeoPoint p, double km, double degrees) {
  double a = degrees * kPi / 180;
  return {p.lat + km * std::sin(a) / kKmPerDegree,
          p.lon + km * std::cos(a) / (kKmPerDegree * cos_deg(p.lat))};
}

// ---------------------------------------------------------------------
// The box over a track.

TEST(TrackBox, GrowsTheBoundingBoxByTheWidth) {
  const double w = 5.0 / kKmPerDegree;  // 5 km in degrees of latitude
  struct Case {
    const char* name;
    std::vector<GeoPoint> track;
    double width_km;
    GeoRect box;
  };
  const Case cases[] = {
      {"one point",
       {{47, 8}},
       5,
       {47 - w, 47 + w, 8 - w / cos_deg(47 + w), 8 + w / cos_deg(47 + w)}},
      {"no width", {{47, 8}, {46, 9}, {46.5, 7}}, 0, {46, 47, 7, 9}},
      {"the longitude growth from the side farthest from the equator",
       {{-50, 8}, {10, 9}},
       5,
       {-50 - w, 10 + w, 8 - w / cos_deg(50 + w), 9 + w / cos_deg(50 + w)}},
      {"across the equator, the northern side farther",
       {{-3, -1}, {4, 1}},
       5,
       {-3 - w, 4 + w, -1 - w / cos_deg(4 + w), 1 + w / cos_deg(4 + w)}},
      {"stops at the pole, and at 360 degrees of longitude in all",
       {{89.99, 10}},
       5,
       {89.99 - w, 90, 10 - 180.0, 10 + 180.0}},
      {"stops at the south pole",
       {{-89.99, -170}},
       5,
       {-90, -89.99 + w, -170 - 180.0, -170 + 180.0}},
      {"near the pole a longer track spans the earth once",
       {{89.9, 0}, {89.99, 90}},
       5,
       {89.9 - w, 90, -135, 225}},
      {"a track around the earth grows no wider",
       {{80, 0}, {80, 200}, {80, 400}},
       5,
       {80 - w, 80 + w, 0, 400}},
      {"no point", {}, 5, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GeoRect box = track_box(c.track, c.width_km);
    EXPECT_DOUBLE_EQ(box.south, c.box.south);
    EXPECT_DOUBLE_EQ(box.north, c.box.north);
    EXPECT_DOUBLE_EQ(box.west, c.box.west);
    EXPECT_DOUBLE_EQ(box.east, c.box.east);
  }
}

TEST(TrackBox, ReachesTheWidthEastAndWestAtEveryLatitude) {
  const std::vector<GeoPoint> track = {{60.2, 10.0}, {61.0, 11.5}};
  const double width_km = 20;
  GeoRect box = track_box(track, width_km);
  for (double lat = box.south; lat <= box.north; lat += 0.01) {
    SCOPED_TRACE(lat);
    // A tiny rectangle on the box's edge, beside the track's westernmost
    // and easternmost points.
    GeoRect west{lat, lat, box.west, box.west};
    GeoRect east{lat, lat, box.east, box.east};
    EXPECT_GE(footprint_segment_km(west, track[0], track[0]), width_km);
    EXPECT_GE(footprint_segment_km(east, track[1], track[1]), width_km);
  }
}

TEST(ContinuousLongitudes, ATrackAcross180DegreesGoesOnBeyondIt) {
  const struct {
    const char* name;
    std::vector<GeoPoint> track;
    std::vector<double> lons;
  } cases[] = {
      {"eastward across",
       {{0, 179.9}, {0, -179.9}, {0, -179.7}},
       {179.9, 180.1, 180.3}},
      {"westward across", {{10, -179.5}, {10, 179.5}}, {-179.5, -180.5}},
      {"there and back",
       {{0, 179.9}, {0, -179.9}, {0, 179.8}},
       {179.9, 180.1, 179.8}},
      {"twice around",
       {{0, 0}, {0, 120}, {0, -120}, {0, 0}, {0, 120}, {0, -120}},
       {0, 120, 240, 360, 480, 600}},
      {"no crossing", {{47, 8}, {47.1, 8.2}}, {8, 8.2}},
      {"one point", {{47, 8}}, {8}},
      {"no point", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GeoPoint> got = continuous_longitudes(c.track);
    ASSERT_EQ(got.size(), c.lons.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].lon, c.lons[i], 1e-9) << i;
      EXPECT_EQ(got[i].lat, c.track[i].lat) << i;
    }
  }
}

TEST(CoveringNorth, MovesTheBorderByTheStepLessHalfATile) {
  struct Case {
    double lat_step;
    double height;
    double north;
  };
  const Case cases[] = {
      {0.108, 0.12, 48.048},  // ten per cent overlap: 0.4 of a tile
      {0.05, 0.12, 48.0},     // half a tile is more than a step
      {0.06, 0.12, 48.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(covering_north(48.0, c.lat_step, c.height), c.north, 1e-12);
  }
}

TEST(CoveringNorth, TheLastRowShowsTheGroundUpToTheNorthBorder) {
  const Grid grids[] = {kDirectGrid, scrape_grid(0.45),
                        direct_grid(0.553, 20.0 / 3)};
  for (const Grid& grid : grids) {
    for (double north = 47.0; north < 49.0; north += 0.0137) {
      SCOPED_TRACE(north);
      GeoRect box{47.0,
                  covering_north(north, grid.lat_step, grid.footprint_height()),
                  8, 9};
      std::vector<Tile> tiles = walk(grid, box);
      ASSERT_FALSE(tiles.empty());
      double top = grid.footprint(tiles.back().lat, tiles.back().lon).north;
      EXPECT_GE(top, north - 1e-12);
    }
  }
}

// ---------------------------------------------------------------------
// Distance from a footprint to a segment.

TEST(FootprintSegmentKm, MeasuresInThePlaneAroundTheFootprint) {
  const GeoRect r{47, 48, 8, 9};
  const double x = kKmPerDegree * cos_deg(47.5);  // km per degree east
  const double y = kKmPerDegree;
  // The distance from the north-east corner to the line through (48.2,
  // 8.9) and (47.9, 9.2), in the plane.
  const double ax = -0.1 * x, ay = 0.2 * y, bx = 0.2 * x, by = -0.1 * y;
  const double corner_to_line =
      std::fabs(ax * by - ay * bx) / std::hypot(bx - ax, by - ay);
  struct Case {
    const char* name;
    GeoPoint a;
    GeoPoint b;
    double km;
  };
  const Case cases[] = {
      {"a point inside", {47.5, 8.5}, {47.5, 8.5}, 0},
      {"a point on the edge", {48, 8.5}, {48, 8.5}, 0},
      {"a segment inside", {47.2, 8.2}, {47.8, 8.7}, 0},
      {"a segment across, its ends outside", {46, 8.5}, {49, 8.6}, 0},
      {"a segment across a corner", {47.9, 8.8}, {48.2, 9.1}, 0},
      {"a point north", {48.1, 8.5}, {48.1, 8.5}, 0.1 * y},
      {"a point south", {46.7, 8.5}, {46.7, 8.5}, 0.3 * y},
      {"a point east, at the centre's latitude scale",
       {47.0, 9.1},
       {47.0, 9.1},
       0.1 * x},
      {"a point beyond a corner",
       {48.1, 7.8},
       {48.1, 7.8},
       std::hypot(0.1 * y, 0.2 * x)},
      {"a segment alongside", {48.2, 7}, {48.2, 10}, 0.2 * y},
      {"a segment pointing at the rectangle", {48.5, 8.5}, {49, 8.5}, 0.5 * y},
      {"a segment passing a corner", {48.2, 8.9}, {47.9, 9.2}, corner_to_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(footprint_segment_km(r, c.a, c.b), c.km, 1e-9);
    EXPECT_NEAR(footprint_segment_km(r, c.b, c.a), c.km, 1e-9);
  }
}

// ---------------------------------------------------------------------
// The corridor: which tiles of a grid lie within the width of a track.

std::set<int> rows_of(const std::vector<Tile>& tiles) {
  std::set<int> rows;
  for (const Tile& t : tiles) rows.insert(t.row);
  return rows;
}

std::size_t tiles_in_rows(const std::vector<Tile>& tiles,
                          const std::set<int>& rows) {
  return std::count_if(tiles.begin(), tiles.end(),
                       [&](const Tile& t) { return rows.count(t.row) > 0; });
}

TEST(Corridor, AStraightLineAlongARowTakesTheRowsWithinTheWidth) {
  // Rows 0.108 degrees apart, tiles 0.12 tall: the rows next to a row's
  // centre line begin 0.048 degrees (5.353 km) from it, the ones after
  // them 0.156 degrees (17.398 km).
  const GeoRect box{47, 48, 8, 9};
  const std::vector<Tile> grid = walk(kDirectGrid, box);
  const double row4 = grid[0].lat + 4 * kDirectGrid.lat_step;
  struct Case {
    double width_km;
    std::set<int> rows;
  };
  const Case cases[] = {
      {0.5, {4}},
      {5.3, {4}},
      {5.4, {3, 4, 5}},
      {17.3, {3, 4, 5}},
      {17.5, {2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width_km);
    // From west of the grid to east of it: every tile of a row it takes.
    const std::vector<GeoPoint> line = {{row4, 7.5}, {row4, 9.5}};
    std::vector<Tile> chosen =
        selected(kDirectGrid, box, Corridor(line, c.width_km));
    EXPECT_EQ(rows_of(chosen), c.rows);
    EXPECT_EQ(chosen.size(), tiles_in_rows(grid, c.rows));
  }
}

TEST(Corridor, ATrackThatDoublesBackTakesEachTileOnce) {
  const GeoRect box{47, 48, 8, 9};
  const double lat = 47.44;
  const std::vector<GeoPoint> once = {{lat, 8.1}, {lat, 8.9}};
  const std::vector<GeoPoint> back_and_forth = {
      {lat, 8.1}, {lat, 8.9}, {lat, 8.3}, {lat, 8.7}, {lat, 8.1}};
  for (double width_km : {1.0, 6.0, 20.0}) {
    SCOPED_TRACE(width_km);
    std::vector<Tile> a = selected(kDirectGrid, box, Corridor(once, width_km));
    std::vector<Tile> b =
        selected(kDirectGrid, box, Corridor(back_and_forth, width_km));
    std::set<std::pair<int, int>> seen;
    for (const Tile& t : b) {
      EXPECT_TRUE(seen.insert({t.row, t.column}).second)
          << "row " << t.row << " column " << t.column << " taken twice";
    }
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].row, b[i].row);
      EXPECT_EQ(a[i].column, b[i].column);
    }
  }
}

// Distance from a point to a footprint, worked out directly.
double point_footprint_km(const GeoRect& r, GeoPoint p) {
  double lat_c = (r.south + r.north) / 2;
  double lon_c = (r.west + r.east) / 2;
  double dy = std::max(std::fabs(p.lat - lat_c) - (r.north - r.south) / 2, 0.0);
  double dx = std::max(std::fabs(p.lon - lon_c) - (r.east - r.west) / 2, 0.0);
  return std::hypot(dy * kKmPerDegree, dx * kKmPerDegree * cos_deg(lat_c));
}

TEST(Corridor, ASingleWayPointGetsTheTilesAroundIt) {
  const GeoPoint p{47.43, 8.37};
  const std::vector<GeoPoint> track = {p};
  for (double width_km : {0.5, 3.0, 5.0, 8.0, 25.0}) {
    SCOPED_TRACE(width_km);
    GeoRect box = covered_box(kDirectGrid, track, width_km);
    Corridor corridor(track, width_km);
    std::vector<Tile> chosen;
    for (const Tile& t : walk(kDirectGrid, box)) {
      double km = point_footprint_km(kDirectGrid.footprint(t.lat, t.lon), p);
      bool near = corridor.near(kDirectGrid.footprint(t.lat, t.lon));
      EXPECT_EQ(near, km <= width_km) << t.lat << " " << t.lon << " " << km;
      if (near) chosen.push_back(t);
    }
    EXPECT_TRUE(shown(kDirectGrid, chosen, p));
    // The ground around the point is on the tiles taken.
    for (double degrees = 0; degrees < 360; degrees += 5) {
      GeoPoint q = offset(p, 0.95 * width_km, degrees);
      EXPECT_TRUE(shown(kDirectGrid, chosen, q)) << degrees;
    }
    // A point well inside its tile, with a width well below the distance
    // to the next tile, gets that one tile.
    if (width_km < 1) {
      EXPECT_EQ(chosen.size(), 1u);
    }
  }
}

TEST(Corridor, AnswersAsEverySegmentWouldOverTheWholeGrid) {
  std::mt19937 random(12);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto random_walk = [&](int points, double step) {
    std::vector<GeoPoint> track = {{47.2, 8.2}};
    for (int i = 1; i < points; ++i) {
      GeoPoint last = track.back();
      track.push_back(
          {std::clamp(last.lat + step * (unit(random) - 0.5), 46.5, 48.5),
           std::clamp(last.lon + step * (unit(random) - 0.5), 7.5, 9.5)});
    }
    return track;
  };
  auto zigzag = [&](int points) {
    std::vector<GeoPoint> track;
    track.reserve(static_cast<std::size_t>(points));
    for (int i = 0; i < points; ++i)
      track.push_back({47 + unit(random), i % 2 ? 9.0 : 8.0});
    return track;
  };
  struct Case {
    const char* name;
    std::vector<GeoPoint> track;
  };
  const Case cases[] = {
      {"a wandering track of many short segments", random_walk(3000, 0.01)},
      {"a track of few long segments", random_walk(6, 0.8)},
      {"a track across its box again and again", zigzag(400)},
      {"one point", {{47.5, 8.5}}},
      {"a point repeated", {{47.5, 8.5}, {47.5, 8.5}, {47.5, 8.5}}},
      {"along a meridian", {{47.1, 8.5}, {47.9, 8.5}}},
  };
  const GeoRect box{46.3, 48.7, 7.3, 9.7};
  const std::vector<Tile> tiles = walk(kDirectGrid, box);
  for (const Case& c : cases) {
    for (double width_km : {0.0, 2.0, 5.0, 30.0}) {
      SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width_km));
      Corridor corridor(c.track, width_km);
      for (const Tile& t : tiles) {
        GeoRect r = kDirectGrid.footprint(t.lat, t.lon);
        bool any = false;
        for (std::size_t i = 0; i < c.track.size() && !any; ++i) {
          const GeoPoint& b = c.track[std::min(i + 1, c.track.size() - 1)];
          any = footprint_segment_km(r, c.track[i], b) <= width_km;
        }
        ASSERT_EQ(corridor.near(r), any) << t.lat << " " << t.lon;
      }
    }
  }
}

TEST(Corridor, NoTrackIsNearNothing) {
  Corridor corridor(std::vector<GeoPoint>{}, 1000);
  EXPECT_FALSE(corridor.near({-90, 90, -180, 180}));
}

// A journey of 300 km, wavering, from the south-west to the north-east.
std::vector<GeoPoint> journey() {
  std::vector<GeoPoint> track;
  double km = 0;
  GeoPoint p{46.6, 6.4};
  for (int i = 0; km < 300; ++i) {
    track.push_back(p);
    double heading = 35 + 40 * std::sin(i / 150.0);
    GeoPoint q = offset(p, 0.1, heading);
    km += 0.1;
    p = q;
  }
  return track;
}

TEST(Corridor, A300KmJourneyTakesASmallShareOfItsBox) {
  const std::vector<GeoPoint> track = journey();
  // The scrape edition's grid at the scale 50000: tiles about 10 km tall.
  const Grid grid = scrape_grid(50000 * 1e-06 * 1.5);
  const double width_km = 5;
  GeoRect box = covered_box(grid, track, width_km);
  std::vector<Tile> all = walk(grid, box);
  std::vector<Tile> chosen = selected(grid, box, Corridor(track, width_km));
  EXPECT_LT(chosen.size() * 4, all.size())
      << chosen.size() << " of " << all.size() << " tiles";
  // And the way itself, with the ground beside it, is on them.
  for (std::size_t i = 0; i < track.size(); i += 10) {
    EXPECT_TRUE(shown(grid, chosen, track[i])) << i;
    EXPECT_TRUE(shown(grid, chosen, offset(track[i], 0.9 * width_km, 90)));
    EXPECT_TRUE(shown(grid, chosen, offset(track[i], 0.9 * width_km, 270)));
  }
}

}  // namespace
}  // namespace tilegrab
