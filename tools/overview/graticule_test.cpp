#include "tools/overview/graticule.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/overview/test_support.h"

namespace overview {
namespace {

TEST(GridSpacing, DrawsAFewLinesAtRoundValues) {
  struct Case {
    double span;
    double spacing;
    int decimals;
  };
  const Case cases[] = {
      {1.2646, 0.5, 1}, {2.749, 1, 0}, {4, 1, 0},       {4.1, 2, 0},
      {0.05, 0.02, 2},  {360, 100, 0}, {1e-5, 5e-6, 6},
  };
  for (const Case& c : cases) {
    double spacing = grid_spacing(c.span);
    EXPECT_NEAR(spacing, c.spacing, c.spacing * 1e-12) << c.span;
    EXPECT_EQ(spacing_decimals(spacing), c.decimals) << c.span;
    EXPECT_LE(c.span / spacing, 4.0 + 1e-9) << c.span;
  }
}

TEST(GridValues, AreTheMultiplesInsideTheRange) {
  EXPECT_EQ(grid_values(46.3095, 47.5704, 0.5),
            (std::vector<double>{46.5, 47.0, 47.5}));
  EXPECT_EQ(grid_values(-1, 1, 1), (std::vector<double>{-1, 0, 1}));
  EXPECT_EQ(grid_values(0.2, 0.8, 1), std::vector<double>{});
  // Numbers too large for a step of one to count stop at once.
  EXPECT_EQ(grid_values(1e17, 1e17 + 64, 1).size(), 1u);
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
  // 400 x 200 pixels, 200 per degree: lines every half degree, from
  // edge to edge.
  Frame frame = fixtures::make_frame({46, 47, 7, 9}, 400);
  const Rgb ground{1, 1, 1};
  Canvas canvas(frame.width(), frame.height(), ground);
  draw_grid_lines(&canvas, frame);
  const Rgb line = canvas.at(200, 150);
  EXPECT_NE(line, ground);
  for (int x : {100, 200, 300}) {
    EXPECT_EQ(canvas.at(x, 0), line) << x;
    EXPECT_EQ(canvas.at(x, 199), line) << x;
  }
  EXPECT_EQ(canvas.at(0, 100), line);
  EXPECT_EQ(canvas.at(399, 100), line);
  EXPECT_EQ(canvas.at(150, 150), ground);
  EXPECT_EQ(canvas.at(201, 150), ground);

  draw_grid_labels(&canvas, frame);
  // White grounds: right of each longitude at the top, above the
  // latitude at the left.
  const Rgb white{255, 255, 255};
  EXPECT_EQ(canvas.at(200 + 1, 1), white);
  EXPECT_EQ(canvas.at(1, 100 - 2), white);
  EXPECT_EQ(canvas.at(150, 150), ground);
  int black = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 200; x < 230; ++x) black += canvas.at(x, y) == Rgb{0, 0, 0};
  EXPECT_GT(black, 10);  // "8.0E"
}

}  // namespace
}  // namespace overview
