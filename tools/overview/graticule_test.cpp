/*
 * Checks the grid from its arithmetic up to its pixels: spacing, values and labels as plain
 * functions, then lines and labels on a small canvas, then the room in the margins. The drawing
 * test goes in two steps, lines before labels, because pixels next to the map must still be margin
 * after the first and hold ticks after the second.
 */
#include "tools/overview/graticule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/overview/font.h"
#include "tools/overview/test_support.h"

namespace tilegrab {
namespace {

TEST(GridSpacing, DrawsAFewLinesAtRoundValues) {
  struct Case {
    double span;
    double spacing;
    int decimals;
  };
  // 2.749 / 4 = 0.687 lies above 5 * 0.1, so the spacing goes on to 10 * 0.1 = 1; 4.1 / 4 = 1.025
  // just misses 1 and takes 2.
  const Case cases[] = {
      {1.2646, 0.5, 1}, {2.749, 1, 0}, {4, 1, 0},       {4.1, 2, 0},
      {0.05, 0.02, 2},  {360, 100, 0}, {1e-5, 5e-6, 6},
  };
  for (const Case& c : cases) {
    double spacing = grid_spacing(c.span);
    // Compared with a tolerance, since the powers of ten come from `pow` and need not be exact.
    EXPECT_NEAR(spacing, c.spacing, c.spacing * 1e-12) << c.span;
    EXPECT_EQ(spacing_decimals(spacing), c.decimals) << c.span;
    // At most four intervals, hence at most five lines.
    EXPECT_LE(c.span / spacing, 4.0 + 1e-9) << c.span;
  }
}

TEST(GridValues, AreTheMultiplesInsideTheRange) {
  EXPECT_EQ(grid_values(46.3095, 47.5704, 0.5),
            (std::vector<double>{46.5, 47.0, 47.5}));
  EXPECT_EQ(grid_values(-1, 1, 1), (std::vector<double>{-1, 0, 1}));
  // The first multiple from 0.2 up is 1 and the last up to 0.8 is 0, so the loop never starts.
  EXPECT_EQ(grid_values(0.2, 0.8, 1), std::vector<double>{});
  // Numbers too large for a step of one to count stop at once.
  EXPECT_EQ(grid_values(1e17, 1e17 + 64, 1).size(), 1u);
  // 1001 multiples lie in the range; the cap of `kMostLines` cuts them.
  EXPECT_EQ(grid_values(0, 1000, 1).size(), 12u);
  EXPECT_EQ(grid_values(0, 1, 0), std::vector<double>{});
  EXPECT_EQ(grid_values(0, 1, std::nan("")), std::vector<double>{});
}

TEST(GridLabel, NamesTheSideOfZero) {
  struct Case {
    double value;
    int decimals;
    const char* latitude;
    const char* longitude;
  };
  // The value -1e-17 is negative but writes as zero, so it takes no letter; 190, an unwrapped
  // longitude, stays east.
  const Case cases[] = {
      {47.5, 1, "47.5N", "47.5E"}, {-33.9, 1, "33.9S", "33.9W"},
      {8, 0, "8N", "8E"},          {0, 1, "0.0", "0.0"},
      {-1e-17, 2, "0.00", "0.00"}, {190, 0, "190N", "190E"},
      {0.25, 2, "0.25N", "0.25E"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(grid_label(c.value, c.decimals, 'N', 'S'), c.latitude);
    EXPECT_EQ(grid_label(c.value, c.decimals, 'E', 'W'), c.longitude);
  }
}

TEST(DrawGrid, DrawsLinesAtTheirDegreesAndLabelsThem) {
  // A map of 400 x 200 pixels, 200 per degree, placed in the picture
  // with the labels' room around it: lines every half degree, from edge
  // to edge of the map.
  Frame frame = testing::make_frame({46, 47, 7, 9}, 400);
  // Asked for before the map is placed, since the room decides where it goes.
  const LabelRoom room = grid_label_room(frame);
  ASSERT_GT(room.left, 0);
  ASSERT_GT(room.top, 0);
  frame.place_at(room.left, room.top);
  const Rgb ground{1, 1, 1};
  const Rgb margin{255, 255, 255};
  const int left = room.left;
  const int top = room.top;
  Canvas canvas(left + 400 + room.right, top + 200 + 10, margin);
  for (int y = top; y < top + 200; ++y)
    for (int x = left; x < left + 400; ++x) canvas.at(x, y) = ground;
  draw_grid_lines(canvas, frame);
  // On the 8 degree line at 46.25 north, where no latitude line crosses, so this is the colour of
  // a longitude line by itself.
  const Rgb line = canvas.at(left + 200, top + 150);
  EXPECT_NE(line, ground);
  for (int x : {100, 200, 300}) {
    EXPECT_EQ(canvas.at(left + x, top), line) << x;
    EXPECT_EQ(canvas.at(left + x, top + 199), line) << x;
    // Still margin at this point: the ticks come with the labels.
    EXPECT_EQ(canvas.at(left + x, top - 1), margin) << x;
    EXPECT_EQ(canvas.at(left + x, top + 200), margin) << x;
  }
  EXPECT_EQ(canvas.at(left, top + 100), line);
  EXPECT_EQ(canvas.at(left + 399, top + 100), line);
  EXPECT_EQ(canvas.at(left - 1, top + 100), margin);
  EXPECT_EQ(canvas.at(left + 150, top + 150), ground);
  // The next column is untouched, so the line is one pixel wide.
  EXPECT_EQ(canvas.at(left + 201, top + 150), ground);

  // Taken with the lines already on the map, so that any change found below comes from the labels.
  const Canvas before = canvas;
  draw_grid_labels(canvas, frame);
  // Not a pixel of the map changes.
  for (int y = top; y < top + 200; ++y)
    for (int x = left; x < left + 400; ++x)
      ASSERT_EQ(canvas.at(x, y), before.at(x, y)) << x << "," << y;
  // "8.0E" above its line, "46.5N" left of its line, each in black.
  auto black_in = [&canvas](int x0, int y0, int x1, int y1) {
    int black = 0;
    for (int y = std::max(y0, 0); y < y1; ++y)
      for (int x = std::max(x0, 0); x < x1; ++x)
        black += canvas.at(x, y) == Rgb{0, 0, 0};
    return black;
  };
  // "8.0E" is 23 pixels wide at scale 1 and centred on column 200, so it fits in the 24 columns
  // searched.
  EXPECT_GT(black_in(left + 200 - 12, 0, left + 200 + 12, top), 10);
  EXPECT_GT(black_in(0, top + 100 - 4, left, top + 100 + 4), 10);
  // Ticks join each label to its line.
  EXPECT_EQ(canvas.at(left + 200, top - 1), line);
  EXPECT_EQ(canvas.at(left - 1, top + 100), line);
}

TEST(GridLabelRoom, HoldsTheWidestLabels) {
  struct Case {
    GeoRect extent;
    int size;
    const char* widest_latitude;
    const char* widest_longitude;
  };
  // The second extent spans 0.1 degrees, wants 0.025 and gets 0.05, hence labels with two
  // decimals.
  const Case cases[] = {
      {{46, 47, 7, 9}, 400, "46.5N", "7.5E"},
      {{-33.95, -33.85, -70.7, -70.6}, 1600, "33.90S", "70.65W"},
      {{-10, 10, 170, 190}, 50, "10N", "190E"},
  };
  for (const Case& c : cases) {
    Frame frame = testing::make_frame(c.extent, c.size);
    LabelRoom room = grid_label_room(frame);
    // Worked out from the size alone, which equals the map's longer side: 1600 gives 2, 400 and 50
    // give 1.
    int scale = std::clamp(c.size / 600, 1, 3);
    EXPECT_GE(room.left, text_width(c.widest_latitude, scale) + scale)
        << c.size;
    // Half a longitude label sticks out to the west when its line lies on the map's west edge.
    EXPECT_GE(room.left, text_width(c.widest_longitude, scale) / 2) << c.size;
    EXPECT_GE(room.right, text_width(c.widest_longitude, scale) / 2) << c.size;
    EXPECT_GE(room.top, (kGlyphHeight + 1) * scale) << c.size;
  }
}

}  // namespace
}  // namespace tilegrab
