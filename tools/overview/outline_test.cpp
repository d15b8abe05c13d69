/*
 * Checks the path an asked-for area takes: text or a GPX file becomes an outline, which then
 * widens an extent or is inked on a canvas. Parsing is checked for values, exact error text and,
 * for borders, an untouched result on failure. Drawing is checked by sampling single pixels of a
 * small frame whose scale makes positions easy to work out by hand.
 */
#include "tools/overview/outline.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/overview/test_support.h"

namespace tilegrab {
namespace {

TEST(ParseBorders, ReadsFourDecimalDegreesInOrder) {
  GeoRect b;
  std::string error;
  ASSERT_TRUE(parse_borders("46.5,7.25,47,8.5", b, error)) << error;
  EXPECT_EQ(b.south, 46.5);
  EXPECT_EQ(b.west, 7.25);
  EXPECT_EQ(b.north, 47);
  EXPECT_EQ(b.east, 8.5);
  // The limits themselves are allowed. Reusing `b` also shows that a second success overwrites the
  // first.
  ASSERT_TRUE(parse_borders("-90,-180,90,180", b, error)) << error;
  EXPECT_EQ(b.south, -90);
  EXPECT_EQ(b.east, 180);
}

TEST(ParseBorders, RefusesWhatIsNoArea) {
  // Equal borders are refused like swapped ones: "46,7,46,8" has no height. A space, a unit or a
  // trailing comma also spoils the whole value.
  for (const char* value :
       {"", "46,7,47", "46,7,47,8,9", "46,7,47,8,", "46;7;47;8", "46,7,47,8km",
        "47,7,46,8", "46,8,47,7", "46,7,46,8", "-91,7,47,8", "46,7,91,8",
        "46,-181,47,8", "46,7,47,181", "nan,7,47,8", "46, 7,47,8",
        "46,7,47,inf"}) {
    // Recognisable values, so that a refusal that had already stored a south border would show.
    GeoRect b{1, 2, 3, 4};
    std::string error;
    EXPECT_FALSE(parse_borders(value, b, error)) << value;
    EXPECT_EQ(error,
              "--borders takes SOUTH,WEST,NORTH,EAST in decimal degrees, south "
              "below north and west below east, not '" +
                  std::string(value) + "'");
    EXPECT_EQ(b.south, 1) << value;
  }
}

TEST(Outline, BordersAreAClosedRectangleThatWidensAnExtent) {
  // The braces run south, north, west, east, unlike the south, west, north, east of --borders.
  Outline o = borders_outline({46, 47, 7, 8});
  EXPECT_TRUE(o.closed);
  ASSERT_EQ(o.points.size(), 4u);
  // Starts strictly inside the rectangle, so all four sides have to move.
  GeoRect extent{46.5, 46.6, 7.5, 7.6};
  include(extent, o);
  EXPECT_EQ(extent.south, 46);
  EXPECT_EQ(extent.north, 47);
  EXPECT_EQ(extent.west, 7);
  EXPECT_EQ(extent.east, 8);
}

// 400 x 200 pixels, 200 a degree; the pen covers the pixel a point falls
// on and those left of and above it.
TEST(Outline, DrawsItsPathTwoPixelsWide) {
  Frame frame = testing::make_frame({46, 47, 7, 9}, 400);
  const Rgb ground{1, 1, 1};
  const Rgb ink{200, 0, 200};
  Canvas canvas(frame.width(), frame.height(), ground);
  // From 46.5N 7.5E east to 8.5E: an open path, not closed back.
  Outline line{{{46.5, 7.5}, {46.5, 8.5}, {46.75, 8.5}}, false};
  draw_outline_path(canvas, frame, line, ink);
  // 46.5N is row (47 - 46.5) x 200 = 100, and 8.5E is column (8.5 - 7) x 200 = 300. Row 99 is the
  // pen's second row; row 103 is clear of it.
  EXPECT_EQ(canvas.at(150, 100), ink);
  EXPECT_EQ(canvas.at(250, 99), ink);
  EXPECT_EQ(canvas.at(300, 75), ink);
  EXPECT_EQ(canvas.at(250, 103), ground);
  // The closing segment from 46.75N 8.5E back to the start, through
  // (200, 75), is not drawn.
  EXPECT_EQ(canvas.at(200, 75), ground);
  line.closed = true;
  draw_outline_path(canvas, frame, line, ink);
  int on_closing = 0;
  // Scans a few rows around 75, so the slanted line's exact rounding does not matter.
  for (int y = 72; y < 79; ++y) on_closing += canvas.at(200, y) == ink;
  EXPECT_GT(on_closing, 0);
  // Far off the frame: cut, nothing drawn, nothing written outside.
  Canvas other(frame.width(), frame.height(), ground);
  // The first segment stays at 80S; the second crosses 8E near 82N. The huge coordinates give
  // pixel positions that no int can hold.
  draw_outline_path(other, frame,
                    {{{-80, -170}, {-80, 170}, {1e300, -1e300}}, false}, ink);
  int inked = 0;
  for (int y = 0; y < other.height(); ++y)
    for (int x = 0; x < other.width(); ++x) inked += other.at(x, y) == ink;
  EXPECT_EQ(inked, 0);
}

TEST(Outline, ReadsATrackFileAsAnOpenPath) {
  ScratchDir dir;
  write_text(
      dir.file("trip.gpx"),
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
      "<trkpt lat=\"46.5\" lon=\"7.5\"/><trkpt lat=\"46.75\" lon=\"8.25\"/>"
      "</trkseg></trk></gpx>\n");
  Outline track;
  std::string error;
  ASSERT_TRUE(read_track_outline(dir.file("trip.gpx"), track, error)) << error;
  EXPECT_FALSE(track.closed);
  ASSERT_EQ(track.points.size(), 2u);
  EXPECT_EQ(track.points[1].lat, 46.75);
  EXPECT_EQ(track.points[1].lon, 8.25);

  write_text(dir.file("bad.gpx"), "<gpx></gpx>");
  EXPECT_FALSE(read_track_outline(dir.file("bad.gpx"), track, error));
  EXPECT_EQ(error, "cannot use " + dir.file("bad.gpx") +
                       " as a track: no track, route or way point in the "
                       "file");
  EXPECT_FALSE(read_track_outline(dir.file("none.gpx"), track, error));
  EXPECT_EQ(error, "cannot read the track " + dir.file("none.gpx") +
                       ": No such file or directory");
  // A directory exists but is refused with its own reason, not as missing.
  EXPECT_FALSE(read_track_outline(dir.path(), track, error));
  EXPECT_EQ(error,
            "cannot read the track " + dir.path() + ": not a regular file");
}

}  // namespace
}  // namespace tilegrab
