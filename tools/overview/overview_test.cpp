#include "tools/overview/overview.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "build_settings.h"
#include "tools/overview/font.h"
#include "tools/overview/graticule.h"
#include "tools/overview/test_support.h"

namespace tilegrab {
namespace {

using testing::PngLayout;
using testing::Rgba;

constexpr double kPi = 3.141592653589793;
const Rgb kBackground{224, 224, 224};
const Rgb kOutline{48, 48, 48};
const Rgb kMissing{230, 0, 0};
const Rgb kMargin{255, 255, 255};

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

Result run_overview(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Result result;
  result.status = run(args, out, err);
  result.out = out.str();
  result.err = err.str();
  return result;
}

// A tile of a test maps directory: the scrape edition's 900 x 900 pixels
// at 1:300000 (or another scale) in the index line and in its PNG.
struct Tile {
  double lat;
  double lon;
  Rgb colour;
  std::string name;
  int scale = 300000;
};

std::string index_line(const Tile& tile) {
  char line[200];
  std::snprintf(line, sizeof line, "FRITZ %s %d 900 900 %.6f %.6f\r\n",
                tile.name.c_str(), tile.scale, tile.lat, tile.lon);
  return line;
}

// The ground of such a tile, worked out afresh from the scrape
// edition's grid: d = scale x 1e-6 x 1.5 (0.45 degrees at 1:300000),
// d x 1000 / 780 high, d x 1.25 / cos(latitude) wide.
GeoRect ground(const Tile& tile) {
  double d = tile.scale * 1e-6 * 1.5;
  double half_height = d * 1000 / 780 / 2;
  double half_width = d * 1.25 / std::cos(tile.lat * kPi / 180) / 2;
  return {tile.lat - half_height, tile.lat + half_height, tile.lon - half_width,
          tile.lon + half_width};
}

// A position as the index line gives it, to six decimals.
double written(double degrees) { return std::round(degrees * 1e6) / 1e6; }

// Four tiles as the scrape edition lays them from 47 N, 8 E: rows a
// latitude step apart, tiles a longitude step of their row apart.
std::vector<Tile> two_by_two() {
  const double lat_step = 0.45 * 0.9 * 1000 / 780;
  auto lon_step = [](double lat) {
    return 0.45 * 0.9 * 1.25 / std::cos(lat * kPi / 180);
  };
  const double north = 47 + lat_step;
  return {
      {47, 8, {200, 30, 30}, "sw.png"},
      {47, written(8 + lon_step(47)), {30, 160, 60}, "se.png"},
      {written(north), 8, {40, 60, 200}, "nw.png"},
      {written(north), written(8 + lon_step(north)), {220, 200, 40}, "ne.png"},
  };
}

// Writes each tile's PNG, a solid 900 x 900, and the map index of them all
// into `dir`.
void write_maps_dir(const std::string& dir, const std::vector<Tile>& tiles,
                    PngLayout layout = PngLayout::kPalette) {
  std::string index;
  for (const Tile& tile : tiles) {
    index += index_line(tile);
    Rgba colour{tile.colour.red, tile.colour.green, tile.colour.blue, 255};
    testing::write_png_file(dir + "/" + tile.name,
                            testing::solid(900, 900, colour), layout);
  }
  write_text(dir + "/maps.txt", index);
}

GeoRect extent_of(const std::vector<Tile>& tiles) {
  GeoRect extent = ground(tiles[0]);
  for (const Tile& tile : tiles) {
    GeoRect box = ground(tile);
    extent.south = std::min(extent.south, box.south);
    extent.north = std::max(extent.north, box.north);
    extent.west = std::min(extent.west, box.west);
    extent.east = std::max(extent.east, box.east);
  }
  return extent;
}

// Where the picture puts positions: the map of the tiles' common extent
// (or another), scaled so that its longer side fills `size` pixels, in
// the margins that the grid's labels need left of and above it.
struct Placement {
  GeoRect extent;
  double scale;
  int left;
  int top;

  Placement(const GeoRect& shown, int size) : extent(shown) {
    scale =
        size / std::max(extent.east - extent.west, extent.north - extent.south);
    LabelRoom room = grid_label_room(testing::make_frame(extent, size));
    left = room.left;
    top = room.top;
  }
  Placement(const std::vector<Tile>& tiles, int size)
      : Placement(extent_of(tiles), size) {}
  // Rounded as tile edges are.
  int x(double lon) const {
    return left + int(std::lround((lon - extent.west) * scale));
  }
  int y(double lat) const {
    return top + int(std::lround((extent.north - lat) * scale));
  }
  // The map's size.
  int width() const { return x(extent.east) - left; }
  int height() const { return y(extent.south) - top; }
  // A point of a tile's ground, by fractions of its width and height
  // from its north-west corner.
  std::pair<int, int> in(const Tile& tile, double across, double down) const {
    GeoRect box = ground(tile);
    return {x(box.west + across * (box.east - box.west)),
            y(box.north - down * (box.north - box.south))};
  }
};

testing::RgbPicture read_picture(const std::string& path) {
  testing::RgbPicture picture;
  std::string error;
  EXPECT_TRUE(testing::read_rgb_file(path, picture, error)) << error;
  return picture;
}

// Most of the 7 x 7 pixels around a point have the colour: a grid line
// may cross it.
void expect_colour_around(const testing::RgbPicture& picture,
                          std::pair<int, int> at, Rgb colour,
                          const std::string& what) {
  EXPECT_GE(testing::count_around(picture, at.first, at.second, 3, colour), 34)
      << what << " at " << at.first << "," << at.second;
}

// A missing tile's red mark within a pixel of a point.
void expect_marked(const testing::RgbPicture& picture, std::pair<int, int> at,
                   const std::string& what) {
  EXPECT_GE(testing::count_around(picture, at.first, at.second, 1, kMissing), 1)
      << what << " at " << at.first << "," << at.second;
}

// A run that wrote its picture, and the counts in its summary line.
void expect_drawn(const Result& result, const std::string& counts) {
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find(": " + counts + "; "), std::string::npos)
      << result.out;
}

TEST(Overview, DrawsATwoByTwoGridWhereTheGridPutsIt) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), tiles);
  Result result = run_overview({"-w", "400", dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");

  const Placement place(tiles, 400);
  char summary[300];
  std::snprintf(summary, sizeof summary,
                "%s/overview.png: 4 tiles drawn, 0 missing, 0 unreadable; "
                "latitude %.4f to %.4f, longitude %.4f to %.4f\n",
                dir.path().c_str(), place.extent.south, place.extent.north,
                place.extent.west, place.extent.east);
  EXPECT_EQ(result.out, summary);

  testing::RgbPicture picture = read_picture(dir.file("overview.png"));
  // The map is 400 pixels wide, wider than high at 47 N, in white
  // margins: its edges are the outer tiles' outlines.
  ASSERT_EQ(place.width(), 400);
  const auto [mx, my] = place.in(tiles[3], 0.5, 0.5);
  EXPECT_EQ(picture.at(place.left + 399, my), kOutline);
  EXPECT_EQ(picture.at(place.left + 400, my), kMargin);
  EXPECT_EQ(picture.at(place.left, place.y(tiles[2].lat)), kOutline);
  EXPECT_EQ(picture.at(place.left - 1, place.y(tiles[2].lat)), kMargin);
  EXPECT_EQ(picture.at(mx, place.top), kOutline);
  EXPECT_EQ(picture.at(mx, place.top - 1), kMargin);
  EXPECT_EQ(picture.at(mx, place.top + place.height() - 1), kOutline);
  EXPECT_EQ(picture.at(mx, place.top + place.height()), kMargin);
  for (const Tile& tile : tiles) {
    // Its middle, and the corner away from the other three.
    expect_colour_around(picture, place.in(tile, 0.5, 0.5), tile.colour,
                         tile.name + " middle");
    double across = tile.name[1] == 'w' ? 0.1 : 0.9;
    double down = tile.name[0] == 'n' ? 0.1 : 0.9;
    expect_colour_around(picture, place.in(tile, across, down), tile.colour,
                         tile.name + " outer corner");
  }
  // Where two tiles overlap, the later line's tile lies on top: the
  // eastern tile over the western one, the northern row over the
  // southern.
  const Tile& sw = tiles[0];
  const Tile& se = tiles[1];
  const Tile& nw = tiles[2];
  GeoRect sw_ground = ground(sw), se_ground = ground(se),
          nw_ground = ground(nw);
  int middle_y = place.y(sw.lat);
  int overlap_x = place.x((sw_ground.east + se_ground.west) / 2);
  EXPECT_GE(
      testing::count_around(picture, overlap_x, middle_y + 8, 2, se.colour),
      20);
  int overlap_y = place.y((sw_ground.north + nw_ground.south) / 2);
  EXPECT_EQ(picture.at(place.x(sw.lon) + 20, overlap_y), nw.colour);
  // Each tile's outline shows, its own edges included where a later
  // tile covers them.
  EXPECT_EQ(picture.at(place.x(sw_ground.west), middle_y + 5), kOutline);
  EXPECT_EQ(picture.at(place.x(se_ground.west), middle_y + 5), kOutline);
  EXPECT_EQ(picture.at(place.x(sw_ground.east) - 1, middle_y + 5), kOutline);
  EXPECT_EQ(picture.at(place.x(sw.lon) + 20, place.y(sw_ground.south) - 1),
            kOutline);
  EXPECT_EQ(picture.at(place.x(sw.lon) + 20, place.y(sw_ground.north)),
            kOutline);
}

// A fresh reduced copy, as tilegrab-mappage makes them, stands in for its
// PNG where the tile's place is no larger than the copy; a stale one, or
// one smaller than the place, does not.
TEST(Overview, ReadsAFreshReducedCopyWhereItIsLargeEnough) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), tiles);
  std::filesystem::create_directories(dir.file("maps-page/reduced"));
  const Rgb copy_colour{10, 200, 200};
  for (const Tile& tile : tiles) {
    const std::string copy = dir.file("maps-page/reduced/" + tile.name);
    testing::write_png_file(copy, testing::solid(113, 113, {10, 200, 200, 255}),
                            PngLayout::kPalette);
    auto made = std::filesystem::last_write_time(dir.file(tile.name));
    // The north-east tile's copy is older than its PNG.
    if (tile.name == "ne.png") made -= std::chrono::seconds(10);
    std::filesystem::last_write_time(copy, made);
  }
  for (const char* width : {"100", "800"}) {
    Result result = run_overview({"-w", width, dir.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    testing::RgbPicture picture = read_picture(dir.file("overview.png"));
    const Placement place(tiles, std::stoi(width));
    for (const Tile& tile : tiles) {
      const bool copied = width == std::string("100") && tile.name != "ne.png";
      expect_colour_around(picture, place.in(tile, 0.5, 0.5),
                           copied ? copy_colour : tile.colour,
                           tile.name + " at -w " + width);
    }
  }
}

TEST(Overview, MarksATileWhosePngIsMissing) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), tiles);
  std::filesystem::remove(dir.file("nw.png"));
  Result result = run_overview({"-w", "400", dir.path()});
  expect_drawn(result, "3 tiles drawn, 1 missing, 0 unreadable");
  EXPECT_EQ(result.err, "tilegrab-overview: " + dir.file("maps.txt") +
                            ":3: " + dir.file("nw.png") +
                            ": No such file or directory\n");

  testing::RgbPicture picture = read_picture(dir.file("overview.png"));
  const Placement place(tiles, 400);
  const Tile& nw = tiles[2];
  // A red frame with a cross, on the empty ground.
  expect_marked(picture, place.in(nw, 0.25, 0.25), "on cross");
  expect_marked(picture, place.in(nw, 0.75, 0.25), "on cross");
  EXPECT_EQ(picture.at(place.left, place.y(nw.lat) + 10), kMissing);
  EXPECT_EQ(picture.at(place.x(nw.lon) - 10, place.top), kMissing);
  auto empty = place.in(nw, 0.3, 0.6);
  EXPECT_GE(
      testing::count_around(picture, empty.first, empty.second, 2, kBackground),
      20);
  // The others are drawn as before.
  for (const Tile& tile : {tiles[0], tiles[1], tiles[3]})
    expect_colour_around(picture, place.in(tile, 0.5, 0.5), tile.colour,
                         tile.name);
}

TEST(Overview, CountsAndNamesTheLinesItCannotReadAndDrawsTheRest) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), {tiles[0]});
  write_text(dir.file("maps.txt"),
             "garbage\r\n" + index_line(tiles[0]) +
                 "FRITZ x.png 300000 640 480 47.000000 8.000000\r\n"
                 "FRITZ x.png 300000 900 900 nan 8.000000\r\n"
                 "\r\n"
                 "FRITZ x.png 300000 900 900 47.000000\r\n" +
                 std::string(5000, 'F') + "\n");
  Result result = run_overview({"-w", "200", dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string index = "tilegrab-overview: " + dir.file("maps.txt");
  EXPECT_EQ(
      result.err,
      index + ":1: does not start with FRITZ; line skipped\n" + index +
          ":3: image size 640x480 is none that tilegrab writes (900, 1332 or "
          "1998 square); line skipped\n" +
          index + ":4: latitude is not a finite number; line skipped\n" +
          index + ":5: empty line; line skipped\n" + index +
          ":6: fewer than six fields after FRITZ; line skipped\n" + index +
          ":7: longer than 4096 characters; line skipped\n"
          "tilegrab-overview: 6 lines of " +
          dir.file("maps.txt") + " skipped\n");
  // Each line named is counted.
  expect_drawn(result, "1 tile drawn, 0 missing, 6 unreadable");
  // The one tile fills the map.
  testing::RgbPicture picture = read_picture(dir.file("overview.png"));
  expect_colour_around(picture,
                       Placement({tiles[0]}, 200).in(tiles[0], 0.5, 0.5),
                       tiles[0].colour, "the tile");
}

// A line whose tile lies nowhere on the earth, or would show more of it
// than there is, is left out: the picture's frame is the real tiles'.
TEST(Overview, LeavesOutLinesOfGroundThatIsNotTheEarths) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), {tiles[0]});
  write_text(dir.file("maps.txt"),
             "FRITZ beyond.png 300000 900 900 147.200000 8.000000\r\n" +
                 index_line(tiles[0]) +
                 "FRITZ polar.png 300000 900 900 89.9999999 8.000000\r\n");
  Result result = run_overview({"-w", "200", dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string index = "tilegrab-overview: " + dir.file("maps.txt");
  EXPECT_EQ(result.err,
            index + ":1: latitude 147.2 lies beyond the poles; line skipped\n" +
                index +
                ":3: the tile's ground, 3.223e+08 by 0.5769 degrees, is "
                "larger than the earth's; line skipped\n"
                "tilegrab-overview: 2 lines of " +
                dir.file("maps.txt") + " skipped\n");
  const GeoRect box = ground(tiles[0]);
  char summary[300];
  std::snprintf(summary, sizeof summary,
                "%s/overview.png: 1 tile drawn, 0 missing, 2 unreadable; "
                "latitude %.4f to %.4f, longitude %.4f to %.4f\n",
                dir.path().c_str(), box.south, box.north, box.west, box.east);
  EXPECT_EQ(result.out, summary);
  // The one tile fills a map 200 pixels wide.
  testing::RgbPicture picture = read_picture(dir.file("overview.png"));
  const Placement place({tiles[0]}, 200);
  const auto middle = place.in(tiles[0], 0.5, 0.5);
  expect_colour_around(picture, middle, tiles[0].colour, "the tile");
  EXPECT_EQ(picture.at(place.left + 199, middle.second), kOutline);
  EXPECT_EQ(picture.at(place.left + 200, middle.second), kMargin);
}

const Rgb kAsked{200, 0, 200};

// The area asked for is drawn over the tiles, and the picture grows to
// show it whole where no tile came.
TEST(Overview, DrawsTheBordersAskedFor) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), {tiles[0]});
  const GeoRect tile = ground(tiles[0]);
  // One tile's width more to the east than the tile reaches.
  const double east = tile.east + (tile.east - tile.west);
  char borders[200];
  std::snprintf(borders, sizeof borders, "%.6f,%.6f,%.6f,%.6f", tile.south,
                tile.west, tile.north, east);
  Result result = run_overview({"-w", "400", "--borders", borders, dir.path()});
  // The summary still gives the tiles' extent.
  expect_drawn(result, "1 tile drawn, 0 missing, 0 unreadable");
  char extent[200];
  std::snprintf(extent, sizeof extent,
                "latitude %.4f to %.4f, longitude %.4f to %.4f\n", tile.south,
                tile.north, tile.west, tile.east);
  EXPECT_TRUE(result.out.ends_with(extent)) << result.out;
  testing::RgbPicture picture = read_picture(dir.file("overview.png"));
  const Placement place(GeoRect{tile.south, tile.north, tile.west, east}, 400);
  ASSERT_EQ(place.width(), 400);
  // Twice as wide as the tile: the tile fills the western half, the
  // eastern half is empty ground inside the asked-for outline, which
  // runs along the map's edges and not beyond.
  const int left = place.left;
  const int middle = place.top + place.height() / 2;
  const int bottom = place.top + place.height() - 1;
  expect_colour_around(picture, {left + 100, middle}, tiles[0].colour,
                       "the tile");
  expect_colour_around(picture, {left + 300, middle}, kBackground,
                       "asked for, not fetched");
  EXPECT_EQ(picture.at(left + 300, bottom), kAsked);
  EXPECT_EQ(picture.at(left + 300, bottom + 1), kMargin);
  EXPECT_EQ(picture.at(left + 399, middle), kAsked);
  EXPECT_EQ(picture.at(left + 400, middle), kMargin);
  EXPECT_EQ(picture.at(left, middle), kAsked);
  EXPECT_EQ(picture.at(left - 1, middle), kMargin);
}

TEST(Overview, DrawsTheTrackOfAGpxFile) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), tiles);
  const Tile& sw = tiles[0];
  const Tile& ne = tiles[3];
  char gpx[400];
  std::snprintf(gpx, sizeof gpx,
                "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
                "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
                "<trkpt lat=\"%f\" lon=\"%f\"/><trkpt lat=\"%f\" "
                "lon=\"%f\"/></trkseg></trk></gpx>\n",
                sw.lat, sw.lon, ne.lat, ne.lon);
  write_text(dir.file("trip.gpx"), gpx);
  Result result =
      run_overview({"-w", "400", "--track", dir.file("trip.gpx"), dir.path()});
  expect_drawn(result, "4 tiles drawn, 0 missing, 0 unreadable");
  testing::RgbPicture picture = read_picture(dir.file("overview.png"));
  const Placement place(tiles, 400);
  // Along the line from the south-western centre to the north-eastern.
  for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    int x = place.x(sw.lon + f * (ne.lon - sw.lon));
    int y = place.y(sw.lat + f * (ne.lat - sw.lat));
    EXPECT_GE(testing::count_around(picture, x, y, 2, kAsked), 2) << f;
  }
  expect_colour_around(picture, place.in(tiles[1], 0.5, 0.5), tiles[1].colour,
                       "off the track");

  // A file that holds no track ends the run before anything is drawn.
  write_text(dir.file("none.gpx"), "<gpx/>");
  result =
      run_overview({"-w", "400", "--track", dir.file("none.gpx"), dir.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "tilegrab-overview: cannot use " +
                            dir.file("none.gpx") +
                            " as a track: no track, route or way point in the "
                            "file; --track needs a GPX file with points\n");
}

const Rgb kGridLine{40, 90, 200};
const Rgb kText{0, 0, 0};

// Whether `text`, as the font draws it at one pixel per font pixel, in
// black on white, stands in `picture` with its top left corner somewhere
// in [x0, x1] x [y0, y1].
bool shows_text(const testing::RgbPicture& picture, const std::string& text,
                int x0, int y0, int x1, int y1) {
  const int width = text_width(text, 1);
  std::vector<char> ink(size_t(width) * kGlyphHeight, 0);
  draw_text(text, 0, 0, 1,
            [&](int x, int y) { ink[size_t(y) * width + x] = 1; });
  for (int top = std::max(y0, 0); top <= y1; ++top) {
    for (int left = std::max(x0, 0); left <= x1; ++left) {
      if (left + width > picture.width || top + kGlyphHeight > picture.height)
        continue;
      bool same = true;
      for (int y = 0; y < kGlyphHeight && same; ++y)
        for (int x = 0; x < width && same; ++x)
          same = (picture.at(left + x, top + y) == kText) ==
                 (ink[size_t(y) * width + x] != 0);
      if (same) return true;
    }
  }
  return false;
}

// No lettering on the tiles: inside each tile's rectangle stand only
// tile colours, outlines and grid lines, at a small and a large picture
// (whose lettering is three pixels a font pixel).
TEST(Overview, LettersOnlyTheMarginsNeverATile) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), tiles);
  for (int size : {100, 400, 1800}) {
    Result result = run_overview({"-w", std::to_string(size), dir.path()});
    expect_drawn(result, "4 tiles drawn, 0 missing, 0 unreadable");
    testing::RgbPicture picture = read_picture(dir.file("overview.png"));
    const Placement place(tiles, size);
    int lettered = 0;
    for (const Rgb& pixel : picture.pixels) lettered += pixel == kText;
    EXPECT_GT(lettered, 0) << size;
    for (const Tile& tile : tiles) {
      const GeoRect box = ground(tile);
      for (int y = place.y(box.north); y < place.y(box.south); ++y) {
        for (int x = place.x(box.west); x < place.x(box.east); ++x) {
          Rgb pixel = picture.at(x, y);
          bool map = pixel == kOutline || pixel == kGridLine;
          for (const Tile& any : tiles) map = map || pixel == any.colour;
          ASSERT_TRUE(map) << size << ": " << tile.name << " at " << x << ","
                           << y;
        }
      }
    }
  }
}

// Tiles of three scales, the coarsest listed between the finer ones:
// each finer one shows over the coarser, and the legend says so.
TEST(Overview, DrawsTheFinestScaleOnTop) {
  ScratchDir dir;
  const Tile coarse{47, 8, {200, 30, 30}, "coarse.png", 300000};
  const Tile fine{47, 8, {30, 160, 60}, "fine.png", 50000};
  const GeoRect fine_ground = ground(fine);
  // Centred on the fine tile's north-east corner.
  const Tile finer{written(fine_ground.north),
                   written(fine_ground.east),
                   {40, 60, 200},
                   "finer.png",
                   25000};
  write_maps_dir(dir.path(), {finer, coarse, fine});
  Result result = run_overview({"-w", "400", dir.path()});
  expect_drawn(result, "3 tiles drawn, 0 missing, 0 unreadable");
  EXPECT_EQ(result.err, "");
  testing::RgbPicture picture = read_picture(dir.file("overview.png"));
  const Placement place({coarse, fine, finer}, 400);
  expect_colour_around(picture, place.in(coarse, 0.2, 0.8), coarse.colour,
                       "the coarse tile");
  expect_colour_around(picture, place.in(fine, 0.3, 0.7), fine.colour,
                       "the fine tile over the coarse");
  expect_colour_around(picture, place.in(finer, 0.3, 0.7), finer.colour,
                       "the finer tile over the fine");
  expect_colour_around(picture, place.in(finer, 0.7, 0.3), finer.colour,
                       "the finer tile over the coarse");
  // The finer tile's outline, not the fine one's, where they overlap.
  const auto inside = place.in(finer, 0.25, 0.5);
  EXPECT_EQ(picture.at(place.x(fine_ground.east) - 1, inside.second),
            finer.colour);
  const int below = place.top + place.height();
  EXPECT_TRUE(shows_text(picture, "scales 1:25000 (on top), 1:50000, 1:300000",
                         place.left, below, place.left, picture.height))
      << "the legend";
}

// The bar's length, measured in the picture, is the distance its label
// states at the map's centre latitude, within a pixel.
TEST(Overview, DrawsAScaleBarAsLongAsItSays) {
  struct Case {
    std::vector<Tile> tiles;
    int size;
  };
  const Case cases[] = {
      {two_by_two(), 400},
      {{{65, -20, {30, 160, 60}, "north.png"}}, 1000},
      {{{-33.9, 151.2, {40, 60, 200}, "small.png", 1000}}, 300},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_maps_dir(dir.path(), c.tiles);
    Result result = run_overview({"-w", std::to_string(c.size), dir.path()});
    ASSERT_EQ(result.status, 0) << result.err;
    testing::RgbPicture picture = read_picture(dir.file("overview.png"));
    const Placement place(c.tiles, c.size);
    // The bar: the first black row below the map at its west edge.
    int row = place.top + place.height();
    while (row < picture.height && picture.at(place.left, row) != kText) ++row;
    ASSERT_LT(row, picture.height) << c.size;
    int length = 0;
    while (picture.at(place.left + length, row) == kText) ++length;

    const double centre = (place.extent.south + place.extent.north) / 2;
    const double per_km =
        place.scale / (111.19508 * std::cos(centre * kPi / 180));
    int labels = 0;
    for (double power = 1e-3; power <= 1e4; power *= 10) {
      for (int step : {1, 2, 5}) {
        double km = step * power;
        std::string label = km >= 1
                                ? std::to_string(std::lround(km)) + " km"
                                : std::to_string(std::lround(km * 1000)) + " m";
        if (!shows_text(picture, label, place.left + length + 1, row - 8,
                        place.left + length + 6, row))
          continue;
        ++labels;
        EXPECT_NEAR(length, km * per_km, 1.0) << label;
        // A round distance, and the bar a fair part of the map.
        EXPECT_GE(length, c.size / 10) << label;
      }
    }
    EXPECT_EQ(labels, 1) << c.size;
  }
}

// A maps.txt of nothing but garbage must not flood the terminal.
TEST(Overview, NamesTheFirstFiftyProblemsAndCountsTheRest) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), {tiles[0]});
  std::string index;
  for (int i = 0; i < 60; ++i) index += "garbage\r\n";
  write_text(dir.file("maps.txt"), index + index_line(tiles[0]));
  Result result = run_overview({"-w", "100", dir.path()});
  expect_drawn(result, "1 tile drawn, 0 missing, 60 unreadable");
  const std::string named = "tilegrab-overview: " + dir.file("maps.txt") + ":";
  EXPECT_TRUE(result.err.starts_with(
      named + "1: does not start with FRITZ; line skipped\n"))
      << result.err;
  EXPECT_NE(result.err.find(named + "50: does not start"), std::string::npos);
  EXPECT_EQ(result.err.find(named + "51:"), std::string::npos);
  EXPECT_TRUE(
      result.err.ends_with("\ntilegrab-overview: 10 more problems not named\n"
                           "tilegrab-overview: 60 lines of " +
                           dir.file("maps.txt") + " skipped\n"))
      << result.err;
}

TEST(Overview, ReadsNoTileOutsideTheMapsDirectory) {
  ScratchDir root;
  const std::string maps = root.file("maps");
  std::filesystem::create_directory(maps);
  std::vector<Tile> tiles = two_by_two();
  write_maps_dir(root.path(), {tiles[1]});  // there, but out of bounds
  write_maps_dir(maps, {tiles[0]});
  tiles[1].name = "../se.png";
  write_text(maps + "/maps.txt", index_line(tiles[0]) + index_line(tiles[1]));

  Result result = run_overview({"-w", "200", maps});
  expect_drawn(result, "1 tile drawn, 0 missing, 1 unreadable");
  EXPECT_EQ(result.err, "tilegrab-overview: " + maps +
                            "/maps.txt:2: tile name '../se.png' leaves the "
                            "maps directory; not read\n");
  testing::RgbPicture picture = read_picture(maps + "/overview.png");
  const Placement place({tiles[0], tiles[1]}, 200);
  expect_marked(picture, place.in(tiles[1], 0.75, 0.75), "on cross");
  auto middle = place.in(tiles[1], 0.5, 0.5);
  EXPECT_EQ(testing::count_around(picture, middle.first, middle.second, 3,
                                  tiles[1].colour),
            0);
}

// As tilegrab-calibrate skips them: a control character or bytes that
// are no UTF-8 in a tile's name.
TEST(Overview, SkipsTileNamesWithControlCharactersOrNoUtf8) {
  ScratchDir dir;
  std::vector<Tile> tiles = two_by_two();
  tiles[1].name = "x\ry.png";
  tiles[2].name = "x\xFFy.png";
  write_maps_dir(dir.path(), {tiles[0], tiles[1], tiles[2]});
  Result result = run_overview({"-w", "200", dir.path()});
  expect_drawn(result, "1 tile drawn, 0 missing, 2 unreadable");
  const std::string at = "tilegrab-overview: " + dir.file("maps.txt");
  EXPECT_EQ(result.err,
            at +
                ":2: tile name 'x\\x0Dy.png' holds a control character; "
                "not read\n" +
                at + ":3: tile name 'x\\xFFy.png' is not UTF-8; not read\n");
}

TEST(Overview, MarksAnUnreadablePngAndDrawsTransparencyAsGround) {
  ScratchDir dir;
  std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), {tiles[0], tiles[1]},
                 PngLayout::kPaletteInterlaced);
  write_text(dir.file("se.png"), "GIF89a, not a PNG");
  // The western tile's left half is transparent.
  testing::Picture half = testing::solid(900, 900, {200, 30, 30, 255});
  for (int y = 0; y < 900; ++y)
    for (int x = 0; x < 450; ++x) half.pixels[y * 900 + x] = {0, 0, 0, 0};
  testing::write_png_file(dir.file("sw.png"), half,
                          PngLayout::kPaletteInterlaced);

  Result result = run_overview({"-w", "300", dir.path()});
  expect_drawn(result, "1 tile drawn, 0 missing, 1 unreadable");
  EXPECT_EQ(result.err, "tilegrab-overview: " + dir.file("maps.txt") +
                            ":2: " + dir.file("se.png") +
                            ": cannot read the PNG: Not a PNG file\n");
  testing::RgbPicture picture = read_picture(dir.file("overview.png"));
  const Placement place({tiles[0], tiles[1]}, 300);
  expect_colour_around(picture, place.in(tiles[0], 0.25, 0.7), kBackground,
                       "transparent half");
  expect_colour_around(picture, place.in(tiles[0], 0.7, 0.3), tiles[0].colour,
                       "opaque half");
  expect_marked(picture, place.in(tiles[1], 0.5, 0.5), "middle of the cross");
}

// The index line says how large the tile's PNG is; one of another size
// is unreadable, told from its header before any pixel is read (the
// large one's pixel data is a single byte).
TEST(Overview, CountsAPngOfAnotherSizeThanItsLineAsUnreadable) {
  const struct {
    const char* what;
    std::string png;  // empty: a solid 30 x 30 written by libpng
    const char* size;
  } cases[] = {
      {"smaller", "", "30x30"},
      {"far larger",
       testing::handmade_png(16384, 16384, 8, PNG_COLOR_TYPE_RGB, 0, "x"),
       "16384x16384"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    std::vector<Tile> tiles = two_by_two();
    write_maps_dir(dir.path(), {tiles[0], tiles[1]});
    if (c.png.empty())
      testing::write_png_file(dir.file("se.png"),
                              testing::solid(30, 30, {1, 2, 3, 255}),
                              PngLayout::kPalette);
    else
      write_text(dir.file("se.png"), c.png);
    Result result = run_overview({"-w", "300", dir.path()});
    expect_drawn(result, "1 tile drawn, 0 missing, 1 unreadable");
    EXPECT_EQ(result.err, "tilegrab-overview: " + dir.file("maps.txt") +
                              ":2: " + dir.file("se.png") + ": " + c.size +
                              " pixels, not the 900x900 that the line gives\n")
        << c.what;
    testing::RgbPicture picture = read_picture(dir.file("overview.png"));
    const Placement place({tiles[0], tiles[1]}, 300);
    expect_marked(picture, place.in(tiles[1], 0.5, 0.5), c.what);
  }
}

TEST(Overview, WritesThePictureWhereOTells) {
  ScratchDir dir;
  write_maps_dir(dir.path(), two_by_two());
  std::filesystem::create_directory(dir.file("out"));
  Result result =
      run_overview({"-o", dir.file("out/all.png"), "-w", "100", dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.starts_with(dir.file("out/all.png") + ": 4 tiles"))
      << result.out;
  testing::RgbPicture picture = read_picture(dir.file("out/all.png"));
  const Placement place(two_by_two(), 100);
  EXPECT_EQ(picture.at(place.left + 99, place.top + 10), kOutline);
  EXPECT_EQ(picture.at(place.left + 100, place.top + 10), kMargin);
  EXPECT_FALSE(std::filesystem::exists(dir.file("overview.png")));

  // Never over the map index, by whatever name.
  result = run_overview({"-o", dir.path() + "/./maps.txt", dir.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.err,
      "tilegrab-overview: will not write the picture over the map index " +
          dir.file("maps.txt") + "; name another file with -o\n");
  EXPECT_EQ(read_text(dir.file("maps.txt")).substr(0, 6), "FRITZ ");

  result = run_overview({"-o", dir.file("none/all.png"), dir.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "tilegrab-overview: cannot write " +
                            dir.file("none/all.png") +
                            ": No such file or directory; check that its "
                            "directory is writable\n");
}

TEST(Overview, EndsWithStatusOneWhenThereIsNothingToDraw) {
  ScratchDir dir;
  const std::string index = dir.file("maps.txt");
  struct Case {
    const char* contents;  // nullptr: no maps.txt at all
    std::string err;
  };
  const Case cases[] = {
      {nullptr, "tilegrab-overview: cannot read the map index " + index +
                    ": No such file or directory; name a maps directory that "
                    "tilegrab wrote\n"},
      {"", "tilegrab-overview: the map index " + index +
               " is empty; run tilegrab for the area first\n"},
      {"FRITZ\r\n", "tilegrab-overview: " + index +
                        ":1: fewer than six fields after FRITZ; line "
                        "skipped\ntilegrab-overview: no line of " +
                        index + " places a tile; nothing to draw\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(index);
    if (c.contents) write_text(index, c.contents);
    Result result = run_overview({dir.path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(dir.file("overview.png")));
  }
  Result result = run_overview({dir.file("nowhere")});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(result.err.starts_with(
      "tilegrab-overview: cannot read the map index " +
      dir.file("nowhere/maps.txt") + ": No such file or directory"))
      << result.err;
}

// The polygon's outline is drawn over the tiles, and the picture grows to
// show all of it.
TEST(Overview, DrawsThePolygonOverTheTiles) {
  ScratchDir dir;
  const std::vector<Tile> tiles = two_by_two();
  write_maps_dir(dir.path(), tiles);
  const Placement place(tiles, 400);
  const GeoRect& e = place.extent;
  // A triangle within the tiles' extent: its south edge runs along the
  // middle latitude from a quarter to three quarters of the width.
  double mid_lat = (e.south + e.north) / 2;
  double west = e.west + (e.east - e.west) / 4;
  double east = e.east - (e.east - e.west) / 4;
  char text[400];
  std::snprintf(text, sizeof text,
                "{\"type\": \"Polygon\", \"coordinates\": [[[%.6f, %.6f], "
                "[%.6f, %.6f], [%.6f, %.6f], [%.6f, %.6f]]]}",
                west, mid_lat, east, mid_lat, (west + east) / 2,
                e.north - (e.north - e.south) / 8, west, mid_lat);
  std::string path = dir.file("area.geojson");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
  std::string picture_path = dir.file("with-polygon.png");
  Result result = run_overview(
      {"--polygon", path, "-w", "400", "-o", picture_path, dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  testing::RgbPicture picture = read_picture(picture_path);
  const Rgb polygon{0, 80, 255};
  int y = place.y(mid_lat);
  int on_edge = 0;
  for (int x = place.x(west) + 2; x < place.x(east) - 2; ++x)
    on_edge += picture.at(x, y) == polygon || picture.at(x, y - 1) == polygon;
  EXPECT_GE(on_edge, place.x(east) - place.x(west) - 5);
  // Away from the edges, the tiles as ever.
  for (const Tile& tile : tiles)
    expect_colour_around(picture, place.in(tile, 0.5, 0.85), tile.colour,
                         tile.name);

  // A polygon beyond the tiles widens the picture's extent.
  std::snprintf(text, sizeof text,
                "<kml><Placemark><Polygon><outerBoundaryIs><LinearRing>"
                "<coordinates>%.6f,%.6f %.6f,%.6f %.6f,%.6f %.6f,%.6f"
                "</coordinates></LinearRing></outerBoundaryIs></Polygon>"
                "</Placemark></kml>",
                e.west - 1, e.south, e.east, e.south, e.east, e.north,
                e.west - 1, e.south);
  f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text, f);
  std::fclose(f);
  result = run_overview(
      {"--polygon", path, "-w", "400", "-o", picture_path, dir.path()});
  ASSERT_EQ(result.status, 0) << result.err;
  // The summary still gives the tiles' extent; the map grows west, so the
  // picture is wider for its height than the one of the tiles alone.
  testing::RgbPicture wider = read_picture(picture_path);
  EXPECT_GT(double(wider.width) / wider.height,
            1.2 * double(picture.width) / picture.height);
}

TEST(Overview, RefusesAPolygonFileItCannotUse) {
  ScratchDir dir;
  write_maps_dir(dir.path(), two_by_two());
  std::string path = dir.file("area.kml");
  Result missing = run_overview({"--polygon", path, dir.path()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "tilegrab-overview: cannot read the polygon file " +
                             path +
                             ": No such file or directory; nothing drawn\n");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("<kml><Placemark/></kml>", f);
  std::fclose(f);
  Result empty = run_overview({"--polygon", path, dir.path()});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "tilegrab-overview: cannot use " + path +
                           " as a polygon: no <Polygon> in the file; nothing "
                           "drawn\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("overview.png")));
}

TEST(CommandLine, TakesTheOptionsBeforeTheMapsDirectory) {
  struct Case {
    std::vector<std::string> args;
    std::string maps_dir;
    std::string output;
    int width;
  };
  const Case cases[] = {
      {{"maps"}, "maps", "", 1600},
      {{"-w", "800", "-o", "o.png", "maps/"}, "maps/", "o.png", 800},
      {{"-w16", "-oo.png", "maps"}, "maps", "o.png", 16},
      {{"-w", "8192", "-w", "900", "maps"}, "maps", "", 900},
      {{"-o", "-w", "--", "-maps"}, "-maps", "-w", 1600},
      {{"-"}, "-", "", 1600},
      {{"--track", "t.gpx", "--borders=1,2,3,4", "maps"}, "maps", "", 1600},
      {{"--polygon", "ch.kml", "-w", "900", "maps"}, "maps", "", 900},
  };
  for (const Case& c : cases) {
    Options options;
    std::ostringstream out, err;
    EXPECT_EQ(parse_command_line(c.args, options, out, err), -1) << err.str();
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(options.maps_dir, c.maps_dir);
    EXPECT_EQ(options.output, c.output);
    EXPECT_EQ(options.width, c.width);
    EXPECT_EQ(err.str(), "");
  }
}

TEST(CommandLine, RefusesAWrongCommandLineWithStatusTwo) {
  const std::string usage =
      "usage: tilegrab-overview [-o FILE.png] [-w WIDTH]\n"
      "         [--borders SOUTH,WEST,NORTH,EAST] [--track FILE.gpx] "
      "[--polygon FILE] [--] MAPS_DIR\n";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "no maps directory named"},
      {{"-w", "800"}, "no maps directory named"},
      {{"--"}, "no maps directory named"},
      {{"-x", "maps"}, "unknown option -x"},
      {{"-help", "maps"}, "unknown option -h"},
      {{"--polygons", "a.kml", "maps"}, "unknown option --polygons"},
      {{"--polygon"}, "option --polygon needs a value"},
      {{"--polygon", "", "maps"},
       "--polygon takes the name of a GeoJSON or KML file"},
      {{"maps", "-w"}, "one maps directory only, not also '-w'"},
      {{"a", "b"}, "one maps directory only, not also 'b'"},
      {{"-w"}, "option -w needs a value"},
      {{"maps", "-o"}, "one maps directory only, not also '-o'"},
      {{"-o"}, "option -o needs a value"},
      {{"-o", "", "maps"}, "-o takes the name of the picture to write"},
      {{"-w", "wide", "maps"},
       "-w takes a whole number of pixels from 16 to 8192, not 'wide'"},
      {{"-w", "15", "maps"},
       "-w takes a whole number of pixels from 16 to 8192, not '15'"},
      {{"-w", "8193", "maps"},
       "-w takes a whole number of pixels from 16 to 8192, not '8193'"},
      {{"-w", "800px", "maps"},
       "-w takes a whole number of pixels from 16 to 8192, not '800px'"},
      {{"--borders", "47,8,46,9", "maps"},
       "--borders takes SOUTH,WEST,NORTH,EAST in decimal degrees, south "
       "below north and west below east, not '47,8,46,9'"},
      {{"--borders"}, "option --borders needs a value"},
      {{"--track=", "maps"}, "--track takes the name of a GPX file"},
      {{"--area", "1", "maps"}, "unknown option --area"},
      {{"-w", "99999999999999", "maps"},
       "-w takes a whole number of pixels from 16 to 8192, not "
       "'99999999999999'"},
  };
  for (const Case& c : cases) {
    Result result = run_overview(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tilegrab-overview: " + c.message + "\n" + usage);
  }
}

// -h, --help and --version are answered as by tilegrab and gif2png: on
// standard output, with status 0, whatever else the line holds.
TEST(CommandLine, AnswersHelpAndVersion) {
  const std::string help =
      "usage: tilegrab-overview [-o FILE.png] [-w WIDTH]\n"
      "         [--borders SOUTH,WEST,NORTH,EAST] [--track FILE.gpx] "
      "[--polygon FILE] [--] MAPS_DIR\n"
      "       tilegrab-overview -h | --help | --version\n"
      "Draws one picture of the map tiles that MAPS_DIR/maps.txt names.\n"
      "  -o  FILE.png  write the picture there (default "
      "MAPS_DIR/overview.png)\n"
      "  -w  WIDTH  at most this many pixels wide and high (16 to 8192, "
      "default 1600)\n"
      "  --borders SOUTH,WEST,NORTH,EAST  draw the area asked for, in decimal "
      "degrees\n"
      "  --track FILE.gpx  draw the track of a GPX file\n"
      "  --polygon FILE  draw the polygons of a GeoJSON or KML file\n"
      "  -h, --help  print this text\n"
      "  --version   print the version\n";
  const std::string version =
      std::string("tilegrab-overview ") + TILEGRAB_VERSION + "\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"-h"}, help},
      {{"--help"}, help},
      {{"-w", "800", "--help", "-x"}, help},
      {{"--version"}, version},
      {{"-o", "a.png", "--version", "maps"}, version},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    Result result = run_overview(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace tilegrab
