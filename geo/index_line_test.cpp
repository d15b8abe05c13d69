/*
 * Pins the text form of an index line in both directions. Parsing is tested with lines that must
 * read and with lines that must be refused for an exact reason, and formatting against exact text.
 * The last test joins the two by feeding the formatter's output to the parser. A change to the
 * keyword, the order of the fields or the wording of a reason shows up here.
 */
#include "geo/index_line.h"

#include <gtest/gtest.h>

#include <string>

namespace tilegrab {
namespace {

TEST(ParseIndexLine, ReadsTheLinesBothEditionsWrite) {
  struct Case {
    const char* line;
    IndexEntry entry;
  };
  // The first and third lines end in '\r' and the second does not: the reader takes both forms.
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
    // Exact comparison works because from_chars gives the double nearest to the text, as the
    // compiler does for the literal in the case.
    EXPECT_EQ(entry.lat, c.entry.lat);
    EXPECT_EQ(entry.lon, c.entry.lon);
  }
}

TEST(ParseIndexLine, RefusesWhatIsNoIndexLine) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // The checks run in order, empty line, keyword, number of fields, name, scale, sizes, latitude,
  // longitude, and the first to fail gives the reason. With one blank after the keyword and no
  // name, the fifth cut finds no blank to cut at; with two, it succeeds and leaves the name empty.
  // 99999999999 does not fit a 32-bit int. Of two '\r' only one is dropped, so the other spoils
  // the longitude.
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
    // A name put in beforehand shows whether a failed parse has written to the entry.
    entry.name = "untouched";
    std::string reason;
    EXPECT_FALSE(parse_index_line(c.line, &entry, &reason)) << c.line;
    EXPECT_EQ(reason, c.reason) << c.line;
    EXPECT_EQ(entry.name, "untouched") << c.line;
  }
}

TEST(FormatIndexLine, WritesTheFieldsWithTheLineEnd) {
  struct Case {
    IndexEntry entry;
    const char* line;
  };
  // The formatter does not check its values, so even an image size of 2 by 3 is written as it
  // stands.
  const Case cases[] = {
      {{"m198-47.0000-1.0000.png", 197500, 1332, 1332, 47, 1},
       "FRITZ m198-47.0000-1.0000.png 197500 1332 1332 47.000000 1.000000\r\n"},
      {{"m300-47.0000-1.0000.png", 300000, 900, 900, 47, 1},
       "FRITZ m300-47.0000-1.0000.png 300000 900 900 47.000000 1.000000\r\n"},
      {{"m592--33.8000--70.6000.png", 592500, 1998, 1998, -33.8, -70.6},
       "FRITZ m592--33.8000--70.6000.png 592500 1998 1998 -33.800000 "
       "-70.600000\r\n"},
      // Six decimals, rounded.
      {{"a b.png", 1, 2, 3, 0.0000006, -179.9999996},
       "FRITZ a b.png 1 2 3 0.000001 -180.000000\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_index_line(c.entry), c.line);
}

// What tilegrab writes, the overview and a resumed run read back: the
// same entry, its position to six decimals.
TEST(IndexLine, ReadsBackWhatItWrites) {
  // These reach for the edges: a name with blanks, negative coordinates, positions that use the
  // sixth decimal, and a scale of 2000000000, close to the 2147483647 that a 32-bit int can hold.
  const IndexEntry entries[] = {
      {"m198-47.0000-1.0000.png", 197500, 1332, 1332, 47.0, 1.0},
      {"m300--33.9000--70.7000.png", 300000, 900, 900, -33.9, -70.7},
      {"my maps 592-47.5000-8.2500.png", 592500, 1998, 1998, 47.5, -8.25},
      {"x.png", 300000, 900, 900, 89.123456, 179.999999},
      {"y.png", 2000000000, 1332, 1332, -0.000001, 0.0},
  };
  for (const IndexEntry& written : entries) {
    std::string line = format_index_line(written);
    ASSERT_TRUE(line.ends_with("\r\n")) << line;
    line.pop_back();  // the '\n' a reader splits lines at
    IndexEntry read;
    std::string reason;
    ASSERT_TRUE(parse_index_line(line, &read, &reason)) << line << reason;
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.scale, written.scale);
    EXPECT_EQ(read.width, written.width);
    EXPECT_EQ(read.height, written.height);
    // Rounding to six decimals moves a value by at most half of 0.000001, hence 5e-7.
    EXPECT_NEAR(read.lat, written.lat, 5e-7);
    EXPECT_NEAR(read.lon, written.lon, 5e-7);
    // The '\n' taken off above is put back for the comparison. Writing the entry just read must
    // give the same text again, so a line does not drift when it is read and rewritten.
    EXPECT_EQ(format_index_line(read), line + "\n");
  }
}

}  // namespace
}  // namespace tilegrab
