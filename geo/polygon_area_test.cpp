/*
 * Checks the area geometry first on small shapes whose answers can be worked out by hand, then on
 * a ragged random outline where they can't. The plain search over the edges, footprint_meets_area,
 * is the yardstick: the hand-made cases pin both it and AreaIndex to a known answer, and the later
 * comparisons hold the index to what the plain search says. A polygon across 180 degrees goes
 * through lay_on_continuous_longitudes, which changes it in place, before the box or the index is
 * made from it. Shapes are written (lon, lat), but GeoPoint takes the latitude first.
 */
#include "geo/polygon_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace tilegrab {
namespace {

constexpr double kPi = 3.141592653589793;

using Ring = std::vector<GeoPoint>;

// (lon, lat) pairs, the way the files write them, to a ring.
Ring ring(std::initializer_list<std::pair<double, double>> lon_lat) {
  Ring r;
  for (auto [lon, lat] : lon_lat) r.push_back({lat, lon});
  return r;
}

// Reorders the sides to GeoRect's own order: south, north, west, east. A GeoRect braced directly,
// as in the random test, has to use that order.
GeoRect rect(double west, double south, double east, double north) {
  return {south, north, west, east};
}

// One degree of longitude at 47.5 N, in km, as the plane measures it
// around a rectangle there.
double km_per_lon_degree(double lat) {
  return kKmPerDegree * std::fabs(std::cos(lat * kPi / 180));
}

// A square from 8 to 9 E and 47 to 48 N with a square hole in the middle,
// from 8.4 to 8.6 and 47.4 to 47.6.
const AreaPolygon kSquareWithHole{
    {ring({{8, 47}, {9, 47}, {9, 48}, {8, 48}}),
     ring({{8.4, 47.4}, {8.4, 47.6}, {8.6, 47.6}, {8.6, 47.4}})}};

// An L: the square less its north-east quarter.
const AreaPolygon kL{
    {ring({{8, 47}, {9, 47}, {9, 47.5}, {8.5, 47.5}, {8.5, 48}, {8, 48}})}};

// Two squares that overlap from 8.5 to 9 E.
const AreaPolygon kWest{{ring({{8, 47}, {9, 47}, {9, 48}, {8, 48}})}};
// Ground in the overlap lies in two outer rings, so counting rings over the whole area would give
// an even number and call it outside. The count has to be made polygon by polygon.
const AreaPolygon kEast{{ring({{8.5, 47}, {9.5, 47}, {9.5, 48}, {8.5, 48}})}};

struct Case {
  const char* name;
  std::vector<AreaPolygon> area;
  GeoRect footprint;
  double margin_km;
  bool meets;
};

std::vector<Case> cases() {
  // About 0.013 degrees. It holds only for rectangles centred on 47.5 N, since the distance is
  // measured at the rectangle's centre latitude; the 1 km cases are all centred there. Margins of
  // 0.9 and 1.1 km then fall on either side of the gap.
  const double km = 1 / km_per_lon_degree(47.5);  // degrees east per km
  return {
      {"wholly inside", {kSquareWithHole}, rect(8.1, 47.1, 8.2, 47.2), 0, true},
      {"wholly outside",
       {kSquareWithHole},
       rect(10, 47.1, 10.1, 47.2),
       0,
       false},
      {"across an edge",
       {kSquareWithHole},
       rect(7.9, 47.5, 8.1, 47.55),
       0,
       true},
      {"one corner inside",
       {kSquareWithHole},
       rect(8.95, 47.95, 9.05, 48.05),
       0,
       true},
      {"touching a corner of the polygon",
       {kSquareWithHole},
       rect(9, 48, 9.1, 48.1),
       0,
       true},
      {"the polygon inside the rectangle",
       {kSquareWithHole},
       rect(7, 46, 10, 49),
       0,
       true},
      {"inside the hole",
       {kSquareWithHole},
       rect(8.45, 47.45, 8.55, 47.55),
       0,
       false},
      {"the hole inside the rectangle",
       {kSquareWithHole},
       rect(8.3, 47.3, 8.7, 47.7),
       0,
       true},
      {"across the hole's edge",
       {kSquareWithHole},
       rect(8.55, 47.45, 8.65, 47.55),
       0,
       true},
      {"1 km east, no margin",
       {kSquareWithHole},
       rect(9 + km, 47.4, 9.1, 47.6),
       0,
       false},
      {"1 km east, a margin of 0.9 km",
       {kSquareWithHole},
       rect(9 + km, 47.4, 9.1, 47.6),
       0.9,
       false},
      {"1 km east, a margin of 1.1 km",
       {kSquareWithHole},
       rect(9 + km, 47.4, 9.1, 47.6),
       1.1,
       true},
      {"in the hole, 1 km from its edge, a margin of 1.1 km",
       {kSquareWithHole},
       rect(8.4 + km, 47.45, 8.55, 47.55),
       1.1,
       true},
      {"in the hole, 1 km from its edge, a margin of 0.9 km",
       {kSquareWithHole},
       rect(8.4 + km, 47.45, 8.55, 47.55),
       0.9,
       false},
      {"in the notch of an L", {kL}, rect(8.6, 47.6, 8.9, 47.9), 0, false},
      {"in the foot of the L", {kL}, rect(8.6, 47.1, 8.9, 47.4), 0, true},
      {"where two polygons overlap",
       {kWest, kEast},
       rect(8.6, 47.4, 8.9, 47.6),
       0,
       true},
      {"no polygon", {}, rect(8.6, 47.4, 8.9, 47.6), 100, false},
  };
}

TEST(PolygonArea, MeetsTheRectanglesThatComeWithinTheMargin) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(footprint_meets_area(c.footprint, c.area, c.margin_km), c.meets);
    // The margin is fixed when an index is built, so each case needs its own.
    EXPECT_EQ(AreaIndex(c.area, c.margin_km).meets(c.footprint), c.meets);
  }
}

TEST(PolygonArea, HoldsThePointsInsideAndNotInAHole) {
  // The points keep clear of the rings, where either answer is allowed. {47.5, 8.5} lies in the
  // outer ring and in the hole, two rings and so outside; {47.2, 8.2} lies in one.
  const std::vector<AreaPolygon> area{kSquareWithHole};
  EXPECT_TRUE(area_holds(area, {47.2, 8.2}));
  EXPECT_FALSE(area_holds(area, {47.5, 8.5}));
  EXPECT_FALSE(area_holds(area, {47.5, 9.5}));
  EXPECT_FALSE(area_holds(area, {48.5, 8.5}));
}

TEST(PolygonArea, TheBoxIsTheBoundingBoxGrownByTheMargin) {
  const std::vector<AreaPolygon> area{kL};
  GeoRect box = area_box(area, 0);
  EXPECT_DOUBLE_EQ(box.south, 47);
  EXPECT_DOUBLE_EQ(box.north, 48);
  EXPECT_DOUBLE_EQ(box.west, 8);
  EXPECT_DOUBLE_EQ(box.east, 9);
  GeoRect grown = area_box(area, 10);
  EXPECT_NEAR((box.south - grown.south) * kKmPerDegree, 10, 1e-9);
  // Only a lower bound, as the box may grow more than asked. A degree of longitude is shorter at
  // 48 N than at 47 N, so 10 km measured at 48 N is at least 10 km along the whole west side of
  // the ungrown box.
  EXPECT_GE((box.west - grown.west) * km_per_lon_degree(48), 10 - 1e-9);
}

// Polygons across 180 degrees go on beyond it, their holes with them; all
// others stay exactly as they are.
TEST(PolygonArea, ContinuousPolygonsTakeTheShortWayAcross180Degrees) {
  struct Laying {
    const char* name;
    AreaPolygon polygon;
    AreaPolygon laid;
  };
  // The step from -180 to 180 is a whole turn and is kept; taken the short way it would shrink the
  // band to nothing.
  const AreaPolygon world{
      {ring({{-180, -90}, {180, -90}, {180, 90}, {-180, 90}})}};
  // The steps are 90, 90, -270 (short way: 90) and 90, together 360, so the ring winds around the
  // pole and stays.
  const AreaPolygon around_the_pole{
      {ring({{0, 80}, {90, 80}, {180, 80}, {-90, 80}})}};
  // A step of exactly 180 degrees doesn't exceed 180, so neither way is shorter and the corners
  // stay.
  const AreaPolygon half_a_turn{{ring({{0, 0}, {180, 0}, {180, 1}, {0, 1}})}};
  const Laying cases[] = {
      {"east across",
       {{ring({{179.5, 0}, {-179.5, 0}, {-179.5, 1}, {179.5, 1}})}},
       {{ring({{179.5, 0}, {180.5, 0}, {180.5, 1}, {179.5, 1}})}}},
      {"west across",
       {{ring({{-179.5, 0}, {179.5, 0}, {179.5, 1}, {-179.5, 1}})}},
       {{ring({{-179.5, 0}, {-180.5, 0}, {-180.5, 1}, {-179.5, 1}})}}},
      {"across twice, back again",
       {{ring({{170, 0},
               {-170, 0},
               {-170, 5},
               {170, 5},
               {170, 10},
               {-175, 10},
               {-175, 12},
               {170, 12}})}},
       {{ring({{170, 0},
               {190, 0},
               {190, 5},
               {170, 5},
               {170, 10},
               {185, 10},
               {185, 12},
               {170, 12}})}}},
      {"a hole on the other side moved with its outer ring",
       {{ring({{179, 0}, {-179, 0}, {-179, 2}, {179, 2}}),
         ring({{-179.8, 0.5}, {-179.5, 0.5}, {-179.5, 1}, {-179.8, 1}}),
         ring({{179.5, 0.5}, {179.8, 0.5}, {179.8, 1}})}},
       {{ring({{179, 0}, {181, 0}, {181, 2}, {179, 2}}),
         ring({{180.2, 0.5}, {180.5, 0.5}, {180.5, 1}, {180.2, 1}}),
         ring({{179.5, 0.5}, {179.8, 0.5}, {179.8, 1}})}}},
      {"a hole across, the outer ring beyond",
       {{ring({{-179, 0}, {179, 0}, {179, 2}, {-179, 2}}),
         ring({{179.5, 0.5}, {-179.5, 0.5}, {-179.5, 1}})}},
       {{ring({{-179, 0}, {-181, 0}, {-181, 2}, {-179, 2}}),
         ring({{-180.5, 0.5}, {-179.5, 0.5}, {-179.5, 1}})}}},
      {"not across", kSquareWithHole, kSquareWithHole},
      {"the whole band from -180 to 180", world, world},
      {"steps of half a turn", half_a_turn, half_a_turn},
      {"around a pole", around_the_pole, around_the_pole},
  };
  for (const Laying& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AreaPolygon> laid{c.polygon};
    lay_on_continuous_longitudes(laid);
    ASSERT_EQ(laid.size(), 1u);
    // The sizes are asserted because the loops below index the result by the expected counts.
    ASSERT_EQ(laid[0].rings.size(), c.laid.rings.size());
    for (std::size_t r = 0; r < c.laid.rings.size(); ++r) {
      SCOPED_TRACE(r);
      ASSERT_EQ(laid[0].rings[r].size(), c.laid.rings[r].size());
      for (std::size_t i = 0; i < c.laid.rings[r].size(); ++i) {
        EXPECT_EQ(laid[0].rings[r][i].lat, c.laid.rings[r][i].lat) << i;
        // Exact equality is possible even for moved corners: doubles from 128 to 256 are evenly
        // spaced, so -179.8 + 360 gives the very double written as 180.2.
        EXPECT_EQ(laid[0].rings[r][i].lon, c.laid.rings[r][i].lon) << i;
      }
    }
  }
}

// The area beyond 180 degrees meets the tiles there, as the same area
// at 100 degrees meets its own.
TEST(PolygonArea, AnAreaAcross180DegreesMeetsTheTilesAlongIt) {
  const AreaPolygon across{
      {ring({{179.5, 0}, {-179.5, 0}, {-179.5, 1}, {179.5, 1}})}};
  std::vector<AreaPolygon> laid{across};
  lay_on_continuous_longitudes(laid);
  AreaIndex index(laid, 0);
  GeoRect box = area_box(laid, 0);
  EXPECT_DOUBLE_EQ(box.west, 179.5);
  EXPECT_DOUBLE_EQ(box.east, 180.5);
  // Tiles are asked for on the same continuous longitudes as the laid polygon: 180.1, not -179.9.
  // The tile at longitude 0 would be met if the edges still ran the long way around the earth.
  EXPECT_TRUE(index.meets(rect(180.1, 0.4, 180.2, 0.5)));
  EXPECT_TRUE(index.meets(rect(179.8, 0.4, 179.9, 0.5)));
  EXPECT_FALSE(index.meets(rect(180.6, 0.4, 180.7, 0.5)));
  EXPECT_FALSE(index.meets(rect(0, 0.4, 0.1, 0.5)));
}

// A coastline of `points` corners around (47, 8), ragged at every scale,
// with two islands in a lake cut out of it: many edges in every cell of
// the index, some of them along its rows.
std::vector<AreaPolygon> ragged_country(int points, std::mt19937& random) {
  std::uniform_real_distribution<double> jitter(-1, 1);
  Ring coast;
  for (int i = 0; i < points; ++i) {
    double a = 2 * kPi * i / points;
    // The radius stays above 1 - 0.3 - 0.1 - 0.02 = 0.58 while the angle only grows, so the coast
    // can't cross itself, and the lake fits inside it.
    double r = 1 + 0.3 * std::sin(7 * a) + 0.1 * std::sin(53 * a) +
               0.02 * jitter(random);
    coast.push_back({47 + 0.6 * r * std::sin(a), 8 + r * std::cos(a)});
  }
  Ring lake = ring({{7.8, 46.9},
                    {8.2, 46.9},
                    {8.2, 47.1},
                    {8.0, 47.1},
                    {8.0, 47.0},
                    {7.8, 47.0}});
  // One triangle, as a polygon of its own. A point in it lies in both coast and lake, hence
  // outside the first polygon, and is held by this one alone.
  AreaPolygon island{{ring({{7.9, 46.95}, {7.95, 46.95}, {7.95, 46.98}})}};
  return {{{coast, lake}}, island};
}

TEST(PolygonArea, TheIndexAnswersAsEveryEdgeDoes) {
  std::mt19937 random(7);
  std::vector<AreaPolygon> area = ragged_country(2000, random);
  // The coast reaches at most 1.42 degrees east or west of its centre and 0.852 north or south, so
  // these ranges also give rectangles clear of it.
  std::uniform_real_distribution<double> lat(45.8, 48.2);
  std::uniform_real_distribution<double> lon(6.4, 9.6);
  std::uniform_real_distribution<double> size(0.0005, 0.2);
  for (double margin_km : {0.0, 0.5, 7.0}) {
    AreaIndex index(area, margin_km);
    int met = 0;
    for (int i = 0; i < 1500; ++i) {
      double s = lat(random), w = lon(random);
      // Braces evaluate their items left to right, so the order of the random draws is fixed, and
      // with it the rectangles a seed gives.
      GeoRect r{s, s + size(random), w, w + size(random)};
      bool expected = footprint_meets_area(r, area, margin_km);
      ASSERT_EQ(index.meets(r), expected)
          << margin_km << " km: " << r.south << " " << r.north << " " << r.west
          << " " << r.east;
      met += expected;
    }
    // Both answers occur often.
    EXPECT_GT(met, 300);
    // With both bounds, at least 301 of the 1500 rectangles meet the area and 301 miss it at each
    // margin, so agreement can't come from one constant answer.
    EXPECT_LT(met, 1200);
  }
}

TEST(PolygonArea, TheIndexFindsThePointsOnTheRowsOfItsCells) {
  // Rectangles whose centres lie on the parallels and meridians of the
  // corners, where crossings are counted by the half-open rule, and tiny
  // ones inside the hole and the notch.
  const std::vector<AreaPolygon> area{kSquareWithHole, kL};
  AreaIndex index(area, 0);
  for (double lat : {46.95, 47.0, 47.4, 47.5, 47.6, 48.0, 48.05}) {
    for (double lon : {7.95, 8.0, 8.4, 8.45, 8.5, 8.6, 9.0, 9.05}) {
      // A centre that isn't on an edge is at least 0.05 degrees from one, so neither size reaches
      // it and the count of crossings decides. At 47.5 N, 8.45 E the point is in the square's hole
      // but inside the L, so it meets. SegmentIndex::crossing takes an edge only if its ends
      // differ in being above the parallel: the L's edge at 9 E, from 47 to 47.5, isn't crossed
      // there, while the one at 8.5 E, from 47.5 to 48, is.
      for (double half : {1e-9, 0.01}) {
        GeoRect r{lat - half, lat + half, lon - half, lon + half};
        EXPECT_EQ(index.meets(r), footprint_meets_area(r, area, 0))
            << lat << " " << lon << " " << half;
      }
    }
  }
}

}  // namespace
}  // namespace tilegrab
