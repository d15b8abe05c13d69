#include "tools/overview/scale_bar.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/overview/test_support.h"

namespace tilegrab {
namespace {

// A degree of longitude is 111.195 km at the equator and half that at
// 60 degrees.
TEST(ScaleBar, MeasuresAKilometreAtTheCentreLatitude) {
  struct Case {
    GeoRect extent;
    int size;
    double pixels_per_km;
  };
  const Case cases[] = {
      {{-1, 1, 0, 2}, 100, 50 / 111.195},
      {{59, 61, 10, 14}, 400, 100 / (111.195 / 2)},
      {{-61, -59, 10, 14}, 400, 100 / (111.195 / 2)},
  };
  for (const Case& c : cases) {
    Frame frame = testing::make_frame(c.extent, c.size);
    EXPECT_NEAR(pixels_per_km(frame), c.pixels_per_km, c.pixels_per_km * 1e-5)
        << c.extent.south;
    frame.place_at(30, 40);  // the margins move nothing on the ground
    EXPECT_NEAR(pixels_per_km(frame), c.pixels_per_km, c.pixels_per_km * 1e-5);
  }
  EXPECT_EQ(pixels_per_km(testing::make_frame({89, 91, 0, 1}, 100)), 0);
}

TEST(ScaleBar, IsTheLongestRoundDistanceThatFits) {
  struct Case {
    GeoRect extent;
    int size;
    int most;
    const char* label;
    double km;
  };
  const Case cases[] = {
      // 0.44966 pixels a kilometre: 100 pixels hold 222 km.
      {{-1, 1, 0, 2}, 100, 100, "200 km", 200},
      {{-1, 1, 0, 2}, 100, 10, "20 km", 20},
      // 1 degree in 1600 pixels at 46.5 N: 20.7 pixels a kilometre.
      {{46, 47, 7, 8}, 1600, 533, "20 km", 20},
      // A thousandth of a degree: 14.4 pixels a metre.
      {{46.4995, 46.5005, 8, 8.001}, 1600, 533, "20 m", 0.02},
      {{-80, 80, -180, 180}, 16, 5, "10000 km", 10000},
      {{-80, 80, -180, 180}, 8192, 8192, "20000 km", 20000},
  };
  for (const Case& c : cases) {
    Frame frame = testing::make_frame(c.extent, c.size);
    std::optional<ScaleBar> bar = choose_scale_bar(frame, c.most);
    ASSERT_TRUE(bar) << c.label;
    EXPECT_EQ(bar->label, c.label);
    EXPECT_DOUBLE_EQ(bar->km, c.km);
    EXPECT_EQ(bar->pixels, std::lround(c.km * pixels_per_km(frame))) << c.label;
    EXPECT_LE(bar->pixels, c.most) << c.label;
    // The next round distance would not fit.
    double next = c.km * (bar->label[0] == '2' ? 2.5 : 2);
    EXPECT_TRUE(next > 20000 || next * pixels_per_km(frame) > c.most)
        << c.label;
  }
}

TEST(ScaleBar, IsLeftOutWhereNoRoundDistanceFits) {
  // Less than a metre across: not even 1 m fits in 3 pixels.
  EXPECT_FALSE(choose_scale_bar(
      testing::make_frame({46.5, 46.500001, 8, 8.000001}, 100), 3));
  // At a pole a degree of longitude has no length.
  EXPECT_FALSE(choose_scale_bar(testing::make_frame({89, 91, 0, 1}, 100), 50));
}

}  // namespace
}  // namespace tilegrab
