/*
 * Pins down which index lines parse_index_line accepts, what it reads from them, and the exact
 * reason it gives for each kind of refusal. Both tests run a table of lines through it; the second
 * also checks that a refused line leaves the caller's entry alone.
 */
#include "tools/overview/index_line.h"

#include <gtest/gtest.h>

namespace overview {
namespace {

TEST(ParseIndexLine, ReadsTheLinesBothEditionsWrite) {
  struct Case {
    const char* line;
    IndexEntry entry;
  };
  // The first and last lines end in '\r' and the second does not, and all of them must read. The
  // second also has minus signs right after the hyphens of its name, which must not be taken for
  // numbers.
  const Case cases[] = {
      {"FRITZ m198-47.0000-1.0000.png 197500 1332 1332 47.000000 1.000000\r",
       {"m198-47.0000-1.0000.png", 197500, 1332, 1332, 47.0, 1.0}},
      {"FRITZ m300--33.9000--70.7000.png 300000 900 900 -33.900000 "
       "-70.700000",
       {"m300--33.9000--70.7000.png", 300000, 900, 900, -33.9, -70.7}},
      // The name is all that stands between the keyword and the numbers:
      // a prefix given with blanks in it keeps them.
      {"FRITZ my maps 198-47.0000-8.0000.png 197500 1998 1998 47.5 -8.25\r",
       {"my maps 198-47.0000-8.0000.png", 197500, 1998, 1998, 47.5, -8.25}},
  };
  for (const Case& c : cases) {
    IndexEntry entry;
    std::string reason;
    ASSERT_TRUE(parse_index_line(c.line, &entry, &reason)) << reason;
    EXPECT_EQ(entry.name, c.entry.name);
    EXPECT_EQ(entry.scale, c.entry.scale);
    EXPECT_EQ(entry.width, c.entry.width);
    EXPECT_EQ(entry.height, c.entry.height);
    // Compared exactly: the text must read as the same double the compiler makes of the literal,
    // also for -33.9, which no double holds exactly.
    EXPECT_EQ(entry.lat, c.entry.lat);
    EXPECT_EQ(entry.lon, c.entry.lon);
  }
}

TEST(ParseIndexLine, RefusesWhatIsNoIndexLine) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // Blanks are not merged: a second one after FRITZ makes the name empty, and one at the end
  // counts as a missing field. 99999999999 is a whole number but too large for a 32-bit int, and
  // 1e999 is too large for a double. Only one '\r' is dropped, so the second of two stays on the
  // longitude and spoils it.
  const Case cases[] = {
      {"", "empty line"},
      {"\r", "empty line"},
      {"fritz a.png 300000 900 900 47 8", "does not start with FRITZ"},
      {"FRITZa.png 300000 900 900 47 8", "does not start with FRITZ"},
      {" FRITZ a.png 300000 900 900 47 8", "does not start with FRITZ"},
      {"FRITZ a.png 300000 900 900 47", "fewer than six fields after FRITZ"},
      {"FRITZ 300000 900 900 47 8", "fewer than six fields after FRITZ"},
      {"FRITZ a.png 300000 900 900 47 8 ", "fewer than six fields after FRITZ"},
      {"FRITZ  300000 900 900 47 8", "no tile name"},
      {"FRITZ a.png 0 900 900 47 8", "scale is not a positive whole number"},
      {"FRITZ a.png -300000 900 900 47 8",
       "scale is not a positive whole number"},
      {"FRITZ a.png 3e5 900 900 47 8", "scale is not a positive whole number"},
      {"FRITZ a.png 99999999999 900 900 47 8",
       "scale is not a positive whole number"},
      {"FRITZ a.png 300000 900.0 900 47 8",
       "image size is not two whole numbers"},
      {"FRITZ a.png 300000 900 x 47 8", "image size is not two whole numbers"},
      {"FRITZ a.png 300000 900 900 nan 8", "latitude is not a finite number"},
      {"FRITZ a.png 300000 900 900 inf 8", "latitude is not a finite number"},
      {"FRITZ a.png 300000 900 900 1e999 8", "latitude is not a finite number"},
      {"FRITZ a.png 300000 900 900 47,5 8", "latitude is not a finite number"},
      {"FRITZ a.png 300000 900 900 47 -inf",
       "longitude is not a finite number"},
      {"FRITZ a.png 300000 900 900 47 8\r\r",
       "longitude is not a finite number"},
      {"FRITZ a.png 300000 900 900 47 0x8", "longitude is not a finite number"},
  };
  for (const Case& c : cases) {
    IndexEntry entry;
    // A mark that must survive the call. The lines with a bad longitude test this hardest, since
    // their name and all other numbers are good.
    entry.name = "untouched";
    std::string reason;
    EXPECT_FALSE(parse_index_line(c.line, &entry, &reason)) << c.line;
    EXPECT_EQ(reason, c.reason) << c.line;
    EXPECT_EQ(entry.name, "untouched") << c.line;
  }
}

}  // namespace
}  // namespace overview
