/*
 * Checks ozi_map line by line against files written out by hand, for one tile in the north-east
 * and one in the south-west. crlf_lines takes the output apart; a case holds the lines that depend
 * on its tile, and the test puts the fixed lines around them in file order. Comparing the whole
 * list also catches a missing, extra or misplaced line.
 */
#include "tools/calibrate/ozi_map.h"

#include <gtest/gtest.h>

#include <vector>

#include "tools/calibrate/test_tiles.h"

namespace tilegrab {
namespace {

// A lone LF does not end a line here; it stays in the text and makes the comparison fail.
std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // `start` stands just after the last CR LF, so it equals the size only when nothing follows.
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

const char kEmptyPoint[] =
    ",xy,     ,     ,in, deg,    ,          ,N,    ,          ,W, grid,   ,"
    "           ,           ,N";

struct Case {
  CalibratedTile tile;
  std::vector<std::string> points;  // Point01 to Point04
  // MM1B is metres per pixel down the image: 0.5 / 1332 of a degree on a radius of 6378137 m is
  // 41.786596.
  std::vector<std::string> moving;  // MMPXY, MMPLL and MM1B
  std::string size;
};

// The last pixel's place is one pixel short of the tile's edge: row 1331 of 1332 lies at 47.5 -
// 1331 * 0.5 / 1332 = 47.000375 degrees, written as 47 and 0.022523 minutes. In the south and west
// the points drop the minus and change the letter, while the MMPLL lines keep the sign.
TEST(OziMap, WritesTheCornersInEveryHemisphere) {
  const std::string tail = ", grid,   ,           ,           ,N";
  const Case cases[] = {
      {testing::tile("north-east", 197500, 1332, {47.0, 47.5, 8.0, 9.0}),
       {"Point01,xy,    0,    0,in, deg,  47, 30.000000,N,   8,  0.000000,E",
        "Point02,xy, 1331,    0,in, deg,  47, 30.000000,N,   8, 59.954955,E",
        "Point03,xy, 1331, 1331,in, deg,  47,  0.022523,N,   8, 59.954955,E",
        "Point04,xy,    0, 1331,in, deg,  47,  0.022523,N,   8,  0.000000,E"},
       {"MMPXY,1,0,0", "MMPXY,2,1331,0", "MMPXY,3,1331,1331", "MMPXY,4,0,1331",
        "MMPLL,1,   8.000000,  47.500000", "MMPLL,2,   8.999249,  47.500000",
        "MMPLL,3,   8.999249,  47.000375", "MMPLL,4,   8.000000,  47.000375",
        "MM1B,41.786596"},
       "IWH,Map Image Width/Height,1332,1332"},
      {testing::tile("south-west", 300000, 900, {-34.0, -33.5, -71.5, -70.5}),
       {"Point01,xy,    0,    0,in, deg,  33, 30.000000,S,  71, 30.000000,W",
        "Point02,xy,  899,    0,in, deg,  33, 30.000000,S,  70, 30.066667,W",
        "Point03,xy,  899,  899,in, deg,  33, 59.966667,S,  70, 30.066667,W",
        "Point04,xy,    0,  899,in, deg,  33, 59.966667,S,  71, 30.000000,W"},
       {"MMPXY,1,0,0", "MMPXY,2,899,0", "MMPXY,3,899,899", "MMPXY,4,0,899",
        "MMPLL,1, -71.500000, -33.500000", "MMPLL,2, -70.501111, -33.500000",
        "MMPLL,3, -70.501111, -33.999444", "MMPLL,4, -71.500000, -33.999444",
        "MM1B,61.844162"},
       "IWH,Map Image Width/Height,900,900"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile.stem);
    std::vector<std::string> expected = {
        "OziExplorer Map Data File Version 2.2",
        c.tile.image,
        c.tile.image,
        "1 ,Map Code,",
        "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84",
        "Reserved 1",
        "Reserved 2",
        "Magnetic Variation,,,E",
        std::string("Map Projection,Latitude/Longitude,PolyCal,No,"
                    "AutoCalOnly,No,BSBUseWPX,No")};
    for (const std::string& p : c.points) expected.push_back(p + tail);
    // The four corners take Point01 to Point04; the other 26 lines are empty, and numbers below 10
    // get a leading zero.
    for (int n = 5; n <= 30; ++n)
      expected.push_back((n < 10 ? "Point0" : "Point") + std::to_string(n) +
                         kEmptyPoint);
    expected.insert(
        expected.end(),
        {"Projection Setup,,,,,,,,,,",
         "Map Feature = MF ; Map Comment = MC     These follow if they exist",
         "Track File = TF      These follow if they exist",
         "Moving Map Parameters = MM?    These follow if they exist", "MM0,Yes",
         "MMPNUM,4"});
    expected.insert(expected.end(), c.moving.begin(), c.moving.end());
    expected.push_back("MOP,Map Open Position,0,0");
    expected.push_back(c.size);
    EXPECT_EQ(crlf_lines(ozi_map(c.tile)), expected);
  }
}

}  // namespace
}  // namespace tilegrab
