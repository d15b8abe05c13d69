/*
 * Checks how source pixels are shared out among canvas pixels, and how a reducer averages, spreads
 * and blends the rows it gets. A drawing test fills a canvas with one ground colour, ties a
 * reducer to a rectangle of it, calls begin with the tile's size and then hands over rows from the
 * top. No closing call follows the last row: the canvas is read back at once.
 */
#include "tools/overview/reducer.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

TEST(Spans, CoverTheSourceInOrderWithoutGaps) {
  struct Case {
    int source;
    int target;
    std::vector<Span> spans;
  };
  // The bounds fit i * source / target rounded down: 5 over 2 gives 0, 2 and 5, so the second span
  // takes the odd pixel. Where the target is larger, a span still holds one pixel, and neighbours
  // repeat it.
  const Case cases[] = {
      {4, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
      {5, 2, {{0, 2}, {2, 5}}},
      {1332, 1, {{0, 1332}}},
      {2, 5, {{0, 1}, {0, 1}, {0, 1}, {1, 2}, {1, 2}}},
      {1, 3, {{0, 1}, {0, 1}, {0, 1}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(spans(c.source, c.target), c.spans)
        << c.source << ">" << c.target;

  // Every pair of sizes: spans are the same as their neighbour's or
  // start where it ends.
  for (int source = 1; source < 40; ++source) {
    for (int target = 1; target < 40; ++target) {
      std::vector<Span> s = spans(source, target);
      // This one asserts, since front() and back() below need a span to look at.
      ASSERT_EQ(s.size(), static_cast<size_t>(target));
      EXPECT_EQ(s.front().first, 0u);
      EXPECT_EQ(s.back().end, static_cast<uint32_t>(source));
      for (size_t i = 0; i < s.size(); ++i) {
        // An empty span would leave a canvas pixel with nothing to average.
        EXPECT_LT(s[i].first, s[i].end);
        if (i > 0) {
          EXPECT_TRUE(s[i] == s[i - 1] || s[i].first == s[i - 1].end);
        }
      }
    }
  }
}

// Feeds `rows` of RGBA pixels, `width` to a row, to a reducer.
void feed(TileReducer& reducer, int width,
          const std::vector<std::vector<uint8_t>>& rows) {
  std::string error;
  // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
  ASSERT_TRUE(reducer.begin(width, static_cast<int>(rows.size()), error));
  for (const auto& row : rows) reducer.row(row.data());
}

TEST(TileReducer, AveragesTheTilePixelsOfEachCanvasPixel) {
  const Rgb ground{7, 7, 7};
  Canvas canvas(4, 3, ground);
  // The last two numbers are the right and bottom edges, themselves outside the rectangle.
  TileReducer reducer(canvas, PixelRect{1, 1, 3, 2});  // 2 x 1 pixels
  // 4 x 2 pixels: the left half averages to 100, 20, 0; the right half
  // to 0, 0, 201.
  feed(reducer, 4,
       {{200, 0, 0, 255, 0, 40, 0, 255, 0, 0, 200, 255, 0, 0, 202, 255},
        {200, 0, 0, 255, 0, 40, 0, 255, 0, 0, 200, 255, 0, 0, 202, 255}});
  EXPECT_EQ(canvas.at(1, 1), (Rgb{100, 20, 0}));
  EXPECT_EQ(canvas.at(2, 1), (Rgb{0, 0, 201}));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      if (y != 1 || x == 0 || x == 3) {
        EXPECT_EQ(canvas.at(x, y), ground);
      }
}

TEST(TileReducer, SpreadsASmallTileOverItsPlace) {
  Canvas canvas(3, 4, Rgb{});
  TileReducer reducer(canvas, PixelRect{0, 0, 3, 4});
  feed(reducer, 2,
       {{10, 20, 30, 255, 40, 50, 60, 255},
        {70, 80, 90, 255, 100, 110, 120, 255}});
  // Spans of 2 over 3: 0, 0, 1; of 2 over 4: 0, 0, 1, 1.
  const Rgb expected[4][3] = {
      {{10, 20, 30}, {10, 20, 30}, {40, 50, 60}},
      {{10, 20, 30}, {10, 20, 30}, {40, 50, 60}},
      {{70, 80, 90}, {70, 80, 90}, {100, 110, 120}},
      {{70, 80, 90}, {70, 80, 90}, {100, 110, 120}},
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(canvas.at(x, y), expected[y][x]) << x << "," << y;
}

TEST(TileReducer, LetsTheCanvasShowThroughByAlpha) {
  const Rgb ground{100, 200, 40};
  Canvas canvas(3, 1, ground);
  TileReducer reducer(canvas, PixelRect{0, 0, 3, 1});
  feed(reducer, 3, {{255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 51}});
  EXPECT_EQ(canvas.at(0, 0), ground);              // transparent
  EXPECT_EQ(canvas.at(1, 0), (Rgb{255, 0, 0}));    // opaque
  // Alpha 51 of 255 is a fifth, so four fifths of the ground stay: 100 to 80, 200 to 160, 40 to
  // 32.
  EXPECT_EQ(canvas.at(2, 0), (Rgb{80, 160, 32}));  // a fifth black

  // Half of the pixels transparent: half the ground shows.
  Canvas half(1, 1, ground);
  TileReducer halves(half, PixelRect{0, 0, 1, 1});
  // The transparent pixel's 9, 9, 9 must not count: were it averaged in unweighted, the red would
  // come out above 50.
  feed(halves, 2, {{0, 0, 0, 255, 9, 9, 9, 0}});
  EXPECT_EQ(half.at(0, 0), (Rgb{50, 100, 20}));
}

TEST(TileReducer, KeepsTheRowsItGotWhenTheTileBreaksOff) {
  const Rgb ground{1, 2, 3};
  Canvas canvas(1, 2, ground);
  TileReducer reducer(canvas, PixelRect{0, 0, 1, 2});
  std::string error;
  // Four rows are announced for two canvas rows, so the two rows given complete the first canvas
  // row and none reach the second.
  ASSERT_TRUE(reducer.begin(1, 4, error));
  const uint8_t red[] = {255, 0, 0, 255};
  reducer.row(red);
  reducer.row(red);
  EXPECT_EQ(canvas.at(0, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(canvas.at(0, 1), ground);
}

TEST(TileReducer, RefusesAPictureWithoutPixels) {
  Canvas canvas(1, 1, Rgb{});
  TileReducer reducer(canvas, PixelRect{0, 0, 1, 1});
  std::string error;
  EXPECT_FALSE(reducer.begin(0, 5, error));
  EXPECT_EQ(error, "the PNG holds no pixels");
}

}  // namespace
}  // namespace tilegrab
