/*
 * Drives the whole program through run() in scratch directories and checks what a user would see:
 * the exit status, the text on both streams and the files left in the maps directory. A run that
 * succeeds needs a maps directory with a maps.txt and the PNGs its lines name, and a Leaflet
 * directory, which fake_leaflet() makes up. run_with() gathers the status and both outputs into
 * one value, so a test can run the program again over the files of its last run.
 */
#include "tools/mappage/mappage.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/companion/scratch_dir.h"
#include "tools/mappage/page_files.h"
#include "tools/mappage/test_png.h"

namespace tilegrab {
namespace {

// The name, scale, width, height and position of one tile, ended by CR LF. A PNG put beside it has
// to be 1332 by 1332 pixels, or the tile is counted as unreadable rather than shown.
const char kLine[] =
    "FRITZ m198-47.0000-8.0000.png 197500 1332 1332 47.000000 8.000000\r\n";
const char* const kLeafletFiles[] = {"leaflet.js",
                                     "leaflet.css",
                                     "images/layers.png",
                                     "images/layers-2x.png",
                                     "images/marker-icon.png",
                                     "images/marker-icon-2x.png",
                                     "images/marker-shadow.png"};

// A stand-in for libjs-leaflet's directory: each file holds its own name.
std::string fake_leaflet(const ScratchDir& scratch) {
  std::string dir = scratch.file("leaflet");
  for (const char* name : kLeafletFiles) {
    std::string path = dir + "/" + name;
    // Some names hold a folder of their own, so it is cut from the path at the last slash:
    // images/layers.png needs leaflet/images. With -p, mkdir makes the parents too and does not
    // fail when the folder is there from the name before.
    std::string folder = path.substr(0, path.rfind('/'));
    std::string made = "mkdir -p '" + folder + "'";
    EXPECT_EQ(std::system(made.c_str()), 0);
    write_text(path, std::string("leaflet file ") + name + "\n");
  }
  return dir;
}

struct Ran {
  int status;
  std::string out;
  std::string err;
};

Ran run_with(const std::vector<std::string>& args, const std::string& leaflet) {
  std::ostringstream out;
  std::ostringstream err;
  int status = run(args, leaflet, out, err);
  return {status, out.str(), err.str()};
}

TEST(MapPage, WritesThePageAndEverythingItLoads) {
  ScratchDir scratch;
  const std::string leaflet = fake_leaflet(scratch);
  const std::string maps = scratch.file("maps");
  ASSERT_EQ(std::system(("mkdir '" + maps + "'").c_str()), 0);
  // Two tiles are indexed but only the first gets a PNG, so the summary has to count one shown and
  // one missing, and the status is still 0.
  write_text(maps + "/maps.txt",
             std::string(kLine) +
                 "FRITZ gone.png 197500 1332 1332 47.000000 8.861531\r\n");
  ASSERT_TRUE(testing::write_png(maps + "/m198-47.0000-8.0000.png", 1332, 1332,
                                 {200, 220, 200}));

  Ran ran = run_with({maps}, leaflet);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, maps +
                         "/maps.html: 1 tile shown, 1 missing, 0 unreadable; "
                         "1 reduced copy made, 0 kept; open it in a browser\n");
  // A missing PNG is told in the page's data and in the summary's count, not as a problem on err.
  EXPECT_EQ(ran.err, "");
  for (const char* name : kLeafletFiles)
    EXPECT_EQ(read_text(maps + "/maps-page/" + name),
              std::string("leaflet file ") + name + "\n");
  const std::string html = read_text(maps + "/maps.html");
  EXPECT_NE(html.find("<title>" + maps + "</title>"), std::string::npos);
  for (const char* loaded :
       {"maps-page/leaflet.js", "maps-page/leaflet.css", "maps-page/page.js",
        "maps-page/page.css", "maps-page/data.js"})
    EXPECT_NE(html.find(std::string("\"") + loaded + "\""), std::string::npos)
        << loaded;
  const std::string data = read_text(maps + "/maps-page/data.js");
  EXPECT_NE(data.find("\"gone.png is missing\""), std::string::npos);
  EXPECT_FALSE(read_text(maps + "/maps-page/page.js").empty());
  EXPECT_FALSE(read_text(maps + "/maps-page/page.css").empty());

  EXPECT_NE(
      data.find("\"reduced\":\"maps-page/reduced/m198-47.0000-8.0000.png\""),
      std::string::npos);
  EXPECT_FALSE(
      read_text(maps + "/maps-page/reduced/m198-47.0000-8.0000.png").empty());

  // Written again over its own files, as after a second run of tilegrab;
  // the reduced copy is kept.
  ran = run_with({maps}, leaflet);
  EXPECT_EQ(ran.status, 0);
  EXPECT_NE(ran.out.find("0 reduced copies made, 1 kept;"), std::string::npos)
      << ran.out;

  // A PNG whose header is whole but its pixels are not shows no image.
  write_text(maps + "/m198-47.0000-8.0000.png",
             testing::png_header(1332, 1332));
  // The header still gives the size in the index line, so read_tiles finds no problem. The damage
  // has to be found later in the run, and is told on err as well as counted.
  ran = run_with({maps}, leaflet);
  EXPECT_EQ(ran.status, 0);
  EXPECT_NE(ran.out.find("0 tiles shown, 1 missing, 1 unreadable"),
            std::string::npos)
      << ran.out;
  EXPECT_NE(ran.err.find("m198-47.0000-8.0000.png: "), std::string::npos);
}

TEST(MapPage, TitleIsEscapedForHtml) {
  // Four characters with a meaning in HTML are in this title; the ampersand must be escaped just
  // once, and not again inside the escapes of the others.
  EXPECT_NE(page_html("a<b>&\"c\"")
                .find("<title>a&lt;b&gt;&amp;&quot;c&quot;"
                      "</title>"),
            std::string::npos);
}

TEST(MapPage, RefusalsAndTheirStatuses) {
  ScratchDir scratch;
  const std::string leaflet = fake_leaflet(scratch);
  const std::string maps = scratch.file("maps");
  ASSERT_EQ(std::system(("mkdir '" + maps + "'").c_str()), 0);
  write_text(maps + "/maps.txt", kLine);
  const std::string empty = scratch.file("empty");
  ASSERT_EQ(std::system(("mkdir '" + empty + "'").c_str()), 0);
  write_text(empty + "/maps.txt", "");
  write_text(scratch.file("bad.gpx"), "<gpx></gpx>");

  struct Case {
    std::vector<std::string> args;
    std::string leaflet;
    int status;
    std::string err_start;
  };
  // Status 2 goes to mistakes in the command line itself and to a missing Leaflet, status 1 to
  // files that cannot be read or have nothing to show. The borders are given as south, west,
  // north, east, so 48,8,47,9 puts the south edge at 48, above the north edge at 47.
  const Case cases[] = {
      {{}, leaflet, 2, "tilegrab-mappage: no maps directory named\n"},
      {{maps, maps}, leaflet, 2, "tilegrab-mappage: "},
      {{"--borders", "48,8,47,9", maps}, leaflet, 2, "tilegrab-mappage: "},
      {{"-x", maps}, leaflet, 2, "tilegrab-mappage: unknown option -x"},
      {{maps},
       scratch.file("nowhere"),
       2,
       "tilegrab-mappage: cannot find Leaflet: " + scratch.file("nowhere") +
           "/leaflet.js: "},
      {{scratch.file("none")},
       leaflet,
       1,
       "tilegrab-mappage: cannot read the map index " + scratch.file("none") +
           "/maps.txt: "},
      {{empty}, leaflet, 1, "tilegrab-mappage: no line of " + empty},
      {{"--track", scratch.file("bad.gpx"), maps},
       leaflet,
       1,
       "tilegrab-mappage: "},
      {{"--polygon", scratch.file("none.geojson"), maps},
       leaflet,
       1,
       "tilegrab-mappage: cannot read the polygon file "},
  };
  for (const Case& c : cases) {
    Ran ran = run_with(c.args, c.leaflet);
    std::string what = ran.err;
    EXPECT_EQ(ran.status, c.status) << what;
    EXPECT_EQ(ran.err.compare(0, c.err_start.size(), c.err_start), 0) << what;
    EXPECT_EQ(ran.out, "") << what;
  }
  // Leaflet not found: one line, what to do in it.
  Ran ran = run_with({maps}, scratch.file("nowhere"));
  EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1);
  EXPECT_NE(ran.err.find("install libjs-leaflet"), std::string::npos);
  // Checked after the whole table, so it also shows that the refusals above that named this maps
  // directory left no page in it.
  EXPECT_EQ(read_text(maps + "/maps.html"), "");
}

TEST(MapPage, AskedAreaGoesIntoTheData) {
  ScratchDir scratch;
  const std::string leaflet = fake_leaflet(scratch);
  const std::string maps = scratch.file("maps");
  ASSERT_EQ(std::system(("mkdir '" + maps + "'").c_str()), 0);
  write_text(maps + "/maps.txt", kLine);
  ASSERT_TRUE(testing::write_png(maps + "/m198-47.0000-8.0000.png", 1332, 1332,
                                 {200, 220, 200}));
  write_text(scratch.file("trip.gpx"),
             "<gpx><trk><trkseg><trkpt lat=\"47.1\" lon=\"8.2\"/>"
             "<trkpt lat=\"47.2\" lon=\"8.3\"/></trkseg></trk></gpx>");
  // GeoJSON gives a position as longitude, latitude, the other way round from the page's data:
  // 7.9,46.9 here has to come out as 46.9,7.9 below.
  write_text(scratch.file("area.geojson"),
             "{\"type\":\"Polygon\",\"coordinates\":[[[7.9,46.9],[8.1,46.9],"
             "[8.0,47.1],[7.9,46.9]]]}");
  Ran ran = run_with(
      {"--borders", "46.5,7.25,47.5,8.75", "--track", scratch.file("trip.gpx"),
       "--polygon", scratch.file("area.geojson"), maps},
      leaflet);
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::string data = read_text(maps + "/maps-page/data.js");
  EXPECT_NE(data.find("\"borders\":{\"south\":46.5,\"west\":7.25,\"north\":47."
                      "5,\"east\":8.75}"),
            std::string::npos)
      << data;
  // The numbers are compared as text, with seventeen significant digits: 47.1 has no exact double
  // and prints as 47.100000000000001, while 46.5 above is exact and stays short.
  EXPECT_NE(data.find("\"track\":[[47.100000000000001,8.1999999999999993],"
                      "[47.200000000000003,8.3000000000000007]]"),
            std::string::npos)
      << data;
  EXPECT_NE(data.find("\"polygons\":[[[46.899999999999999,7.9000000000000004]"),
            std::string::npos)
      << data;
}

}  // namespace
}  // namespace tilegrab
