/*
 * Pins down which pixels the drawing helpers touch, by collecting the plotted points in a set and
 * comparing it with the expected ones, and checks that a Raster ignores writes beyond its edges.
 */
#include "tools/overview/raster.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace tilegrab {
namespace {

using Points = std::set<std::pair<int, int>>;

// The set drops order and repeats, so only the covered pixels count, not how often each is
// plotted.
Points line(int x0, int y0, int x1, int y1) {
  Points points;
  draw_line(x0, y0, x1, y1, [&points](int x, int y) { points.insert({x, y}); });
  return points;
}

TEST(DrawLine, JoinsBothEndsWithOnePixelPerStep) {
  EXPECT_EQ(line(2, 3, 2, 3), (Points{{2, 3}}));
  EXPECT_EQ(line(0, 0, 3, 0), (Points{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(line(1, 3, 1, 1), (Points{{1, 1}, {1, 2}, {1, 3}}));
  EXPECT_EQ(line(0, 0, 3, 3), (Points{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(line(3, 0, 0, 3), (Points{{3, 0}, {2, 1}, {1, 2}, {0, 3}}));
  // With 8 steps across and 2 down, x moves at each step, giving 9 pixels; which columns the row
  // changes in is left open.
  Points shallow = line(0, 0, 8, 2);
  EXPECT_EQ(shallow.size(), 9u);  // one pixel per column
  EXPECT_TRUE(shallow.count({0, 0}) && shallow.count({8, 2}));
}

TEST(Shapes, OutlineAndCrossStayOnTheRectangle) {
  // x1 and y1 lie just outside, so the last pixel is (4, 3).
  PixelRect rect{1, 1, 5, 4};  // 4 x 3 pixels
  Points outline;
  draw_outline(rect, [&](int x, int y) { outline.insert({x, y}); });
  EXPECT_EQ(outline, (Points{{1, 1},
                             {2, 1},
                             {3, 1},
                             {4, 1},
                             {1, 2},
                             {4, 2},
                             {1, 3},
                             {2, 3},
                             {3, 3},
                             {4, 3}}));
  Points cross;
  draw_cross(rect, [&](int x, int y) { cross.insert({x, y}); });
  EXPECT_TRUE(cross.count({1, 1}) && cross.count({4, 3}));
  EXPECT_TRUE(cross.count({4, 1}) && cross.count({1, 3}));
  for (auto [x, y] : cross) {
    EXPECT_GE(x, 1);
    EXPECT_LT(x, 5);
    EXPECT_GE(y, 1);
    EXPECT_LT(y, 4);
  }
}

TEST(Raster, SetsNothingOutsideItself) {
  Canvas canvas(3, 2, Rgb{1, 2, 3});
  // One step past each edge, then a point far off.
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {-5, 99}})
    canvas.set(x, y, Rgb{9, 9, 9});
  // The last pixel of the grid, at index 1 * 3 + 2 = 5 of 6 pixels, must still be written.
  canvas.set(2, 1, Rgb{7, 8, 9});
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      Rgb expected = x == 2 && y == 1 ? Rgb{7, 8, 9} : Rgb{1, 2, 3};
      EXPECT_EQ(canvas.at(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(canvas.row(1)[2], (Rgb{7, 8, 9}));
}

}  // namespace
}  // namespace tilegrab
