/*
 * Checks the conversion from degrees to pixels with frames that can be worked by hand. The
 * position tests share the extent 46 to 47 north and 7 to 9 east at size 1600, so a degree is 800
 * pixels and the map 1600 x 800. GeoRect literals run south, north, west, east. Rectangles are
 * compared as vectors of four numbers, so that a failure prints them all.
 */
#include "tools/overview/frame.h"

#include <gtest/gtest.h>

#include <limits>

#include "tools/overview/test_support.h"

namespace tilegrab {
namespace {

TEST(Frame, FitsTheLongerSideOfTheExtentToTheSize) {
  struct Case {
    GeoRect extent;
    int max_side;
    int width;
    int height;
  };
  // The flat case has a scale of 100, so its height of 1e-7 pixels rounds to 0 and is raised to 1.
  const Case cases[] = {
      {{46, 47, 7, 9}, 1600, 1600, 800},  // wide: the width is the size
      {{40, 48, 7, 9}, 1600, 400, 1600},  // tall: the height is
      {{0, 1, 0, 1}, 100, 100, 100},
      {{0, 1e-9, 0, 1}, 100, 100, 1},     // at least one pixel
      {{-10, 10, 170, 190}, 50, 50, 50},  // unwrapped longitudes
  };
  for (const Case& c : cases) {
    Frame frame = testing::make_frame(c.extent, c.max_side);
    EXPECT_EQ(frame.width(), c.width);
    EXPECT_EQ(frame.height(), c.height);
  }
}

TEST(Frame, PutsNorthWestAtTheTopLeft) {
  Frame frame = testing::make_frame({46, 47, 7, 9}, 1600);
  EXPECT_DOUBLE_EQ(frame.x_of(7), 0);
  EXPECT_DOUBLE_EQ(frame.x_of(9), 1600);
  EXPECT_DOUBLE_EQ(frame.y_of(47), 0);
  // Rows grow southward: (47 - 46) * 800 = 800, one past the last row.
  EXPECT_DOUBLE_EQ(frame.y_of(46), 800);
  EXPECT_DOUBLE_EQ(frame.x_of(8), 800);
  EXPECT_DOUBLE_EQ(frame.y_of(46.5), 400);
}

TEST(Frame, GivesEachBoxItsPixelsInsideThePicture) {
  Frame frame = testing::make_frame({46, 47, 7, 9}, 1600);
  struct Case {
    GeoRect box;
    PixelRect rect;
  };
  // The box at 20 to 21 east lies past column 1600 and north of row 0, so it gets the last column
  // of the first row. The infinite south lands on row 800 and the NaN north on row 0, which gives
  // the full height.
  const Case cases[] = {
      {{46.5, 47, 7, 8}, {0, 0, 800, 400}},
      {{46, 46.5, 8, 9}, {800, 400, 1600, 800}},
      {{46.25, 46.75, 7.5, 8.25}, {400, 200, 1000, 600}},
      // Beyond the extent: cut to the picture.
      {{40, 50, 0, 20}, {0, 0, 1600, 800}},
      // Smaller than a pixel, or entirely outside: one pixel.
      {{46.5, 46.5000001, 8, 8.0000001}, {800, 400, 801, 401}},
      {{50, 51, 20, 21}, {1599, 0, 1600, 1}},
      {{-std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 8, 8.5},
       {800, 0, 1200, 800}},
  };
  for (const Case& c : cases) {
    PixelRect r = frame.rect_of(c.box);
    EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1}),
              (std::vector<int>{c.rect.x0, c.rect.y0, c.rect.x1, c.rect.y1}))
        << c.box.south << " " << c.box.west;
  }
}

// Margins move the map, not what stands on it: the same pixels, shifted.
TEST(Frame, PlacedInAPictureShiftsEveryPosition) {
  Frame frame = testing::make_frame({46, 47, 7, 9}, 1600);
  frame.place_at(30, 12);
  EXPECT_DOUBLE_EQ(frame.x_of(7), 30);
  // 400 rows below the map's top, plus the 12 above the map.
  EXPECT_DOUBLE_EQ(frame.y_of(46.5), 412);
  EXPECT_EQ(frame.width(), 1600);
  PixelRect area = frame.area();
  EXPECT_EQ((std::vector<int>{area.x0, area.y0, area.x1, area.y1}),
            (std::vector<int>{30, 12, 1630, 812}));
  // Cut to the map, not to the picture's corner.
  PixelRect r = frame.rect_of({40, 50, 0, 20});
  EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1}),
            (std::vector<int>{30, 12, 1630, 812}));
  // The pixel {1599, 0, 1600, 1} of the unplaced map, moved by (30, 12).
  r = frame.rect_of({50, 51, 20, 21});
  EXPECT_EQ((std::vector<int>{r.x0, r.y0, r.x1, r.y1}),
            (std::vector<int>{1629, 12, 1630, 13}));
}

TEST(Frame, RefusesAnExtentTooWideToMeasure) {
  const double max = std::numeric_limits<double>::max();
  Frame frame;
  std::string reason;
  // East minus west overflows to infinity here, and north minus south in the next extent.
  EXPECT_FALSE(Frame::make({0, 1, -max, max}, 1600, frame, reason));
  EXPECT_EQ(reason, "the tiles spread over more degrees than can be drawn");
  EXPECT_FALSE(Frame::make({-max, max, 0, 1}, 1600, frame, reason));
  // Finite but with no height: refused because a span must be above zero.
  EXPECT_FALSE(Frame::make({0, 0, 0, 1}, 1600, frame, reason));
}

TEST(Include, WidensTheExtentToHoldEachBox) {
  GeoRect extent{46, 47, 7, 8};
  // Moves the north edge alone, from 47 to 48; the next box moves south and west, and the east
  // stays at 8.
  include(extent, GeoRect{46.5, 48, 7.5, 7.8});
  include(extent, GeoRect{45, 46.5, 6, 7.5});
  EXPECT_EQ(extent.south, 45);
  EXPECT_EQ(extent.north, 48);
  EXPECT_EQ(extent.west, 6);
  EXPECT_EQ(extent.east, 8);
}

}  // namespace
}  // namespace tilegrab
