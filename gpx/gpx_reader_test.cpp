/*
 * Checks the GPX reader through its three ways in: read_gpx on a whole string, GpxStream on the
 * same string cut into pieces, and read_gpx_file on a source that can fail midway. Nearly all
 * tests are tables whose rows give a text, sometimes limits, and the points or the exact error
 * line expected. Errors are compared in full, so the wording and the line number are both pinned,
 * and a change to a message has to be made here too. The small builders at the top shape the
 * texts, and the expected line numbers depend on them.
 */
#include "gpx/gpx_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/piece_source.h"

namespace tilegrab {
namespace {

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"test\" "
    "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";

std::string gpx(const std::string& body) { return kHead + body + "</gpx>\n"; }

// A count of zero or less gives an empty string.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

using Points = std::vector<std::pair<double, double>>;

// Latitude comes first in each pair, whatever the order of the attributes in the text. The pairs
// are compared exactly, without a tolerance: both the literal and the attribute are expected to
// become the same double.
Points points_of(const GpxReading& r) {
  Points out;
  for (const GeoPoint& p : r.points) out.emplace_back(p.lat, p.lon);
  return out;
}

TEST(GpxReader, ReadsThePointsInFileOrder) {
  struct Case {
    const char* name;
    std::string text;
    Points points;
  };
  // Several rows hold more than one rule. In the extensions row, the point 3, 4 after the closed
  // <extensions> shows that reading resumes there, while 50, 51 and 52 must not turn up. In the
  // numbers row, the tab and line feed are written as character references, so they reach the
  // number reader as they are and must be trimmed; the '+' must be taken off first, as from_chars
  // accepts none; 4.5e1 is 45; and 90 and 180 themselves are within range.
  const Case cases[] = {
      {"a track",
       gpx("<trk><name>Way</name><trkseg>\n"
           "<trkpt lat=\"47.1\" lon=\"8.2\"><ele>410</ele></trkpt>\n"
           "<trkpt lat=\"47.2\" lon=\"8.3\"/>\n"
           "</trkseg><trkseg><trkpt lat=\"47.3\" lon=\"8.4\"/></trkseg>"
           "</trk>\n"),
       {{47.1, 8.2}, {47.2, 8.3}, {47.3, 8.4}}},
      {"way, route and track points as they stand",
       gpx("<wpt lat=\"1\" lon=\"2\"/>\n"
           "<rte><rtept lat=\"3\" lon=\"4\"/><rtept lat=\"5\" "
           "lon=\"6\"/></rte>\n"
           "<wpt lat=\"7\" lon=\"8\"/>\n"
           "<trk><trkseg><trkpt lat=\"9\" lon=\"10\"/></trkseg></trk>\n"),
       {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}},
      {"no namespace",
       "<gpx><wpt lon=\"-70.6\" lat=\"-33.8\"/></gpx>",
       {{-33.8, -70.6}}},
      {"GPX 1.0",
       "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<wpt lat=\"1\" lon=\"2\"/></gpx>",
       {{1, 2}}},
      {"the GPX namespace under a prefix",
       "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\">"
       "<g:wpt lat=\"1\" lon=\"2\"/></g:gpx>",
       {{1, 2}}},
      {"elements of other namespaces and extensions passed over",
       gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><extensions>"
           "<trkpt lat=\"50\" lon=\"50\"/>"
           "<x:wpt xmlns:x=\"urn:x\" lat=\"51\" lon=\"51\"/>"
           "</extensions></trkpt>"
           "<x:trkpt xmlns:x=\"urn:x\" lat=\"52\" lon=\"52\"/>"
           "<trkpt lat=\"3\" lon=\"4\"/></trkseg></trk>"),
       {{1, 2}, {3, 4}}},
      {"numbers as XML writes them, and the range's ends",
       gpx("<wpt lat=\" +12.5 \" lon=\"&#9;-0.25&#10;\"/>"
           "<wpt lat=\"90\" lon=\"180\"/><wpt lat=\"-90.0\" lon=\"-180\"/>"
           "<wpt lat=\"4.5e1\" lon=\".5\"/>"),
       {{12.5, -0.25}, {90, 180}, {-90, -180}, {45, 0.5}}},
      {"a byte order mark, CR LF and comments",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- made by hand -->\r\n"
       "<gpx><?app keep?><wpt lat=\"1\" lon=\"2\"/>\r\n</gpx>\r\n",
       {{1, 2}}},
      {"Latin-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
       "<gpx><wpt lat=\"1\" lon=\"2\"><name>Z\xFCrich</name></wpt></gpx>",
       {{1, 2}}},
  };
  for (const Case& c : cases) {
    // Names the row in any failure below; as the checks are EXPECT, the remaining rows still run.
    SCOPED_TRACE(c.name);
    GpxReading r = read_gpx(c.text);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(points_of(r), c.points);
  }
}

TEST(GpxReader, RefusesWithOneLineThatSaysWhereAndWhat) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"empty", "", "the file is empty"},
      {"blank", "  \n", "line 2: not readable as XML: no element found"},
      {"not XML", "lat,lon\n47,8\n",
       "line 1: not readable as XML: syntax error"},
      {"broken", gpx("<wpt lat=\"1\" lon=\"2\">\n</trkpt>\n"),
       "line 4: not readable as XML: mismatched tag"},
      {"cut short", kHead + "<wpt lat=\"1\" lon=\"2\"/>\n",
       "line 4: not readable as XML: no element found"},
      {"not UTF-8",
       "<gpx><wpt lat=\"1\" lon=\"2\"><name>\xFF</name></wpt></gpx>",
       "line 1: not readable as XML: not well-formed (invalid token)"},
      {"not GPX",
       "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
       "<wpt lat=\"1\" lon=\"2\"/></kml>",
       "line 2: the root element is <kml>, not <gpx>: not a GPX file"},
      {"no point",
       gpx("<metadata><name>x</name></metadata><trk><trkseg/></trk>"),
       "no track, route or way point in the file"},
      {"points only in extensions",
       gpx("<extensions><wpt lat=\"1\" lon=\"2\"/></extensions>"),
       "no track, route or way point in the file"},
      {"no lat", gpx("<trk><trkseg>\n<trkpt lon=\"2\"/></trkseg></trk>"),
       "line 4: <trkpt> has no lat attribute"},
      {"no lon", gpx("<rte><rtept lat=\"2\"/></rte>"),
       "line 3: <rtept> has no lon attribute"},
      {"lat in another namespace",
       gpx("<wpt xmlns:x=\"urn:x\" x:lat=\"1\" lon=\"2\"/>"),
       "line 3: <wpt> has no lat attribute"},
      {"an empty number", gpx("<wpt lat=\"\" lon=\"2\"/>"),
       "line 3: <wpt> lat=\"\" is not a number"},
      {"a decimal comma", gpx("<wpt lat=\"47,5\" lon=\"2\"/>"),
       "line 3: <wpt> lat=\"47,5\" is not a number"},
      {"text after the number", gpx("<wpt lat=\"47.5 N\" lon=\"2\"/>"),
       "line 3: <wpt> lat=\"47.5 N\" is not a number"},
      {"two signs", gpx("<wpt lat=\"+-1\" lon=\"2\"/>"),
       "line 3: <wpt> lat=\"+-1\" is not a number"},
      {"hexadecimal", gpx("<wpt lat=\"1\" lon=\"0x10\"/>"),
       "line 3: <wpt> lon=\"0x10\" is not a number"},
      {"nan", gpx("<wpt lat=\"nan\" lon=\"2\"/>"),
       "line 3: <wpt> lat=\"nan\" is not a number"},
      {"infinity", gpx("<wpt lat=\"1\" lon=\"-inf\"/>"),
       "line 3: <wpt> lon=\"-inf\" lies outside -180 to 180"},
      {"beyond a pole", gpx("<wpt lat=\"90.000001\" lon=\"2\"/>"),
       "line 3: <wpt> lat=\"90.000001\" lies outside -90 to 90"},
      {"beyond the date line", gpx("<wpt lat=\"1\" lon=\"-180.5\"/>"),
       "line 3: <wpt> lon=\"-180.5\" lies outside -180 to 180"},
      {"beyond a double", gpx("<wpt lat=\"1e999\" lon=\"2\"/>"),
       "line 3: <wpt> lat=\"1e999\" lies outside -90 to 90"},
      {"a long value with a line end, cut and kept on one line",
       gpx("<wpt lat=\"1&#10;" + std::string(60, '2') + "\" lon=\"2\"/>"),
       "line 3: <wpt> lat=\"1?" + std::string(38, '2') +
           "...\" is not a number"},
      {"a long value cut between two characters",
       gpx("<wpt lat=\"" + std::string(39, '1') + "\xC3\xA9\" lon=\"2\"/>"),
       "line 3: <wpt> lat=\"" + std::string(39, '1') + "...\" is not a number"},
      {"the first bad point counts",
       gpx("<wpt lat=\"1\" lon=\"2\"/>\n<wpt lat=\"91\" lon=\"2\"/>\n"
           "<wpt lat=\"x\" lon=\"2\"/>"),
       "line 4: <wpt> lat=\"91\" lies outside -90 to 90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpxReading r = read_gpx(c.text);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(r.points.empty());
  }
}

// The classic expansion bomb: ten levels of ten references each.
std::string entity_bomb() {
  std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n";
  text += "<!ENTITY e0 \"lol\">\n";
  // Each entity is ten of the one before: e1 is 10 times "lol", e2 is 100 times and e9 is 10^9
  // times, three thousand million bytes out of a text of under a kilobyte.
  for (int i = 1; i < 10; ++i) {
    text += "<!ENTITY e" + std::to_string(i) + " \"" +
            repeated("&e" + std::to_string(i - 1) + ";", 10) + "\">\n";
  }
  return text +
         "]>\n<gpx><wpt lat=\"1\" lon=\"2\"><name>&e9;</name></wpt></gpx>";
}

TEST(GpxReader, RefusesHostileFiles) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // The rows with a DOCTYPE expect the error at its own line, so the refusal comes before the
  // entity used further down matters. The root counts as a level: <gpx> and 64 <a> make 65, one
  // too many. The 63 MiB comment stays under the size limit of 64 MiB, so only the bound on a
  // single piece of markup can refuse it; the blanks of 64 MiB and one byte must be refused for
  // their size, not for holding no element.
  const Case cases[] = {
      {"a DOCTYPE",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx>\n<gpx><wpt lat=\"1\" "
       "lon=\"2\"/>"
       "</gpx>",
       "line 2: a DOCTYPE declaration, which GPX files do not have"},
      {"entity expansion", entity_bomb(),
       "line 2: a DOCTYPE declaration, which GPX files do not have"},
      {"an external entity",
       "<!DOCTYPE gpx [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<gpx><wpt lat=\"1\" lon=\"2\"><name>&x;</name></wpt></gpx>",
       "line 1: a DOCTYPE declaration, which GPX files do not have"},
      {"an external DTD",
       "<!DOCTYPE gpx SYSTEM \"http://127.0.0.1:9/gpx.dtd\"><gpx/>",
       "line 1: a DOCTYPE declaration, which GPX files do not have"},
      {"an entity never declared",
       "<gpx><wpt lat=\"1\" lon=\"2\"><name>&x;</name></wpt></gpx>",
       "line 1: not readable as XML: undefined entity"},
      {"nesting one level too deep",
       "<gpx>" + repeated("<a>", 64) + repeated("</a>", 64) + "</gpx>",
       "line 1: elements nested more than 64 deep"},
      {"nesting a million levels deep", "<gpx>" + repeated("<a>", 1000000),
       "line 1: elements nested more than 64 deep"},
      {"a comment longer than 1 MiB",
       gpx("<!--" + std::string(std::size_t{1} << 20, 'c') + "-->"),
       "line 3: a tag, comment or other markup longer than 1 MiB"},
      {"a 63 MiB comment",
       "<gpx>\n<!--" + std::string(std::size_t{63} << 20, 'c') + "-->",
       "line 2: a tag, comment or other markup longer than 1 MiB"},
      {"an attribute value longer than 1 MiB",
       gpx("<wpt lat=\"1\" lon=\"2\" name=\"" +
           std::string(std::size_t{1} << 20, 'n') + "\"/>"),
       "line 3: a tag, comment or other markup longer than 1 MiB"},
      {"more than 64 MiB", std::string((std::size_t{64} << 20) + 1, ' '),
       "the file is larger than 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpxReading r = read_gpx(c.text);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(r.points.empty());
  }
}

TEST(GpxReader, AcceptsUpToItsLimits) {
  const std::string wpt = "<wpt lat=\"1\" lon=\"2\"/>";
  const std::string three = gpx(repeated(wpt, 3));
  // The root and 63 <a> make exactly 64 levels. The point stands after they are closed again, so
  // the row also needs the depth to come back down, and without a point the file would be refused
  // for having none.
  const std::string deep =
      "<gpx>" + repeated("<a>", 63) + repeated("</a>", 63) + wpt + "</gpx>";
  struct Case {
    const char* name;
    std::string text;
    GpxLimits limits;
    std::string error;
  };
  // The limits are given as bytes, points and depth, in the order GpxLimits declares them. Each
  // pair of rows sits on the two sides of one bound, with the other two bounds wide enough not to
  // interfere: a value equal to the limit passes, one more is refused.
  const Case cases[] = {
      {"as many points as allowed", three, {1000, 3, 64}, ""},
      {"one point more", three, {1000, 2, 64}, "line 3: more than 2 points"},
      {"as many bytes as allowed", three, {three.size(), 3, 64}, ""},
      {"one byte more",
       three,
       {three.size() - 1, 3, 64},
       "the file is larger than " + std::to_string(three.size() - 1) +
           " bytes"},
      {"as deep as allowed", deep, {1000, 3, 64}, ""},
      {"one level deeper",
       deep,
       {1000, 3, 63},
       "line 1: elements nested more than 63 deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GpxReading r = read_gpx(c.text, c.limits);
    EXPECT_EQ(r.error, c.error);
    // Holds both ways: points when no error is expected, none when one is.
    EXPECT_EQ(r.points.empty(), !c.error.empty());
  }
}

// The piece size must be above zero, or the loop would take nothing off the text and never end. An
// empty text feeds nothing at all.
GpxReading read_in_pieces(std::string_view text, std::size_t piece,
                          const GpxLimits& limits = {}) {
  GpxStream stream(limits);
  while (!text.empty()) {
    // The last piece is whatever is left: 5 bytes in pieces of 2 go in as 2, 2 and 1.
    std::size_t n = std::min(piece, text.size());
    stream.feed(text.substr(0, n));
    text.remove_prefix(n);
  }
  return stream.finish();
}

// Fed piece by piece, as a file is read from the disk, a file gives what
// it gives whole: the same points, or the same line with the same line
// number, wherever the pieces split a name, a number or a line.
TEST(GpxReader, PiecesOfAnySizeReadAsTheWholeFile) {
  const std::string wpt = "<wpt lat=\"1.25\" lon=\"-2.5\"/>\n";
  // The wrong root comes first and the blanks only add size: with a limit one byte below the
  // length, the fault is met long before the file proves too large, and the size must still be
  // what is reported.
  const std::string error_first = "<nope/>" + std::string(100, ' ');
  // Without a byte order mark or a declaration, expat tells the encoding
  // from the first bytes it is given: a first piece of one byte must not
  // make a UTF-16 file UTF-8.
  std::string utf16;
  // A zero byte after each ASCII character makes UTF-16 with the low byte first. The zero is added
  // as a char, since as a string literal it would add nothing.
  for (char c : " <gpx>" + wpt + "</gpx>") {
    utf16 += c;
    utf16 += '\0';
  }
  struct Case {
    const char* name;
    std::string text;
    GpxLimits limits;
    std::string error;
  };
  // The <trkpt> inside the extensions has a latitude of 99 and no longitude, so reading it by
  // mistake would show as an error. The text with a nul is built with its length, as it would
  // otherwise end before the nul.
  const Case cases[] = {
      {"points", gpx(repeated(wpt, 40)), {}, ""},
      {"a track with extensions",
       gpx("<trk><trkseg><trkpt lat=\"47.5\" lon=\"8.25\"><extensions>"
           "<trkpt lat=\"99\"/></extensions></trkpt></trkseg></trk>"),
       {},
       ""},
      {"a value that is not a number",
       gpx(repeated(wpt, 5) + "<wpt lat=\"1x\" lon=\"2\"/>"),
       {},
       "line 8: <wpt> lat=\"1x\" is not a number"},
      {"not well-formed",
       gpx(repeated(wpt, 5) + "<wpt"),
       {},
       "line 8: not readable as XML: not well-formed (invalid token)"},
      {"cut short",
       kHead + repeated(wpt, 3),
       {},
       "line 6: not readable as XML: no element found"},
      // Expat tells a word at the end of a piece from one followed by a
      // character no word holds; after the root both are junk.
      {"a word after the root element",
       gpx(wpt) + "trailing<x/>",
       {},
       "line 5: not readable as XML: junk after document element"},
      // After the root a word that ends the file cut inside a character
      // is junk too, whole or in pieces.
      {"a word cut inside a character after the root element",
       "<gpx xns=\"h\"/>" + std::string(53, 'o') + "\xd4",
       {},
       "line 1: not readable as XML: junk after document element"},
      // And a word whose last character, a colon, comes in a piece of its
      // own.
      {"a word ending in a colon after the root element",
       "<gpx xns=\"h\"/>" + std::string(47, 'o') + ":",
       {},
       "line 1: not readable as XML: junk after document element"},
      {"a comment longer than 1 MiB",
       gpx(wpt + "<!--" + std::string(std::size_t{1} << 20, 'c') + "-->"),
       {},
       "line 4: a tag, comment or other markup longer than 1 MiB"},
      {"a comment after the root element",
       gpx(wpt) + "<!-- trailing -->\n",
       {},
       ""},
      {"UTF-16 without a byte order mark", utf16, {}, ""},
      {"a first byte that is not UTF-8, then a nul",
       std::string("\xc0\0", 2),
       {},
       "line 1: not readable as XML: syntax error"},
      {"a DOCTYPE",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx>\n<gpx/>",
       {},
       "line 2: a DOCTYPE declaration, which GPX files do not have"},
      {"one point more than allowed",
       gpx(repeated(wpt, 4)),
       {1000, 3, 64},
       "line 6: more than 3 points"},
      {"too large, though wrong from its first bytes",
       error_first,
       {error_first.size() - 1, 3, 64},
       "the file is larger than " + std::to_string(error_first.size() - 1) +
           " bytes"},
      {"as large as allowed, and wrong",
       error_first,
       {error_first.size(), 3, 64},
       "line 1: the root element is <nope>, not <gpx>: not a GPX file"},
  };
  for (const Case& c : cases) {
    GpxReading whole = read_gpx(c.text, c.limits);
    // The whole reading is the yardstick for the pieces, so a wrong one ends the test here instead
    // of failing again for each piece size.
    ASSERT_EQ(whole.error, c.error) << c.name;
    // One byte splits every name and number, 2 keeps the UTF-16 units together, and 7 cuts at
    // shifting places. 4096 takes the short texts in one piece but still spreads the comment of 1
    // MiB over many.
    for (std::size_t piece : {1, 2, 7, 4096}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " +
                   std::to_string(piece));
      GpxReading r = read_in_pieces(c.text, piece, c.limits);
      EXPECT_EQ(r.error, c.error);
      EXPECT_EQ(points_of(r), points_of(whole));
    }
  }
  // Nothing fed at all.
  EXPECT_EQ(GpxStream().finish().error, "the file is empty");
}

TEST(GpxReader, StopsAtThePointLimitOfALargeFile) {
  // A million points and one in about 30 MiB, under the size limit.
  std::string text = "<gpx><trk><trkseg>\n";
  text += repeated("<trkpt lat=\"47\" lon=\"8\"/>\n", 1000001);
  text += "</trkseg></trk></gpx>\n";
  // Were the text over the size limit, it would be refused for that and the point limit would go
  // untested.
  ASSERT_LT(text.size(), GpxLimits{}.max_bytes);
  GpxReading r = read_gpx(text);
  EXPECT_EQ(r.error, "line 1000002: more than 1000000 points");
  EXPECT_TRUE(r.points.empty());
}

// Read through whatever opened it, a file gives what it gives whole; a
// read that fails is told apart from a file that is not usable, and a
// file too large is read no further than a byte past the limit.
TEST(GpxReader, ReadsAFileThroughItsReader) {
  const std::string file = gpx(repeated("<wpt lat=\"1\" lon=\"2\"/>\n", 500));
  // Half the file's size puts the end of reading well inside the file, with plenty left that must
  // not be read. The 1000 points allowed are more than the 500 there, so only the size can be the
  // reason.
  const GpxLimits small{file.size() / 2, 1000, 64};
  struct Case {
    const char* name;
    testing::PieceSource source;
    GpxLimits limits;
    // False when a failed read must give nullopt; the error and the points of such a row are not
    // looked at.
    bool read;
    std::string error;
    std::size_t points;
  };
  Case cases[] = {
      {"whole", {file}, {}, true, "", 500},
      {"in pieces of 3 bytes", {file, 3}, {}, true, "", 500},
      {"a read that fails", {file, 1000, 4000}, {}, false, "", 0},
      {"a read that fails first", {file, 1000, 0}, {}, false, "", 0},
      {"a byte too large",
       {file, 7},
       small,
       true,
       "the file is larger than " + std::to_string(small.max_bytes) + " bytes",
       0},
      {"nothing in it", {""}, {}, true, "the file is empty", 0},
  };
  // Taken by plain reference, so that the source checked after the call is the one that was read
  // from, not a copy.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<GpxReading> r = read_gpx_file(c.source.reader(), c.limits);
    ASSERT_EQ(r.has_value(), c.read);
    // Stands before the early continue, so how much was read is checked for failed reads too.
    // read_gpx_file asks for at most max_bytes + 1 bytes in all.
    EXPECT_EQ(c.source.read, c.source.expected_read(c.limits.max_bytes));
    // The check above has made sure that an empty result was expected; past this line r may be
    // dereferenced.
    if (!r) continue;
    EXPECT_EQ(r->error, c.error);
    EXPECT_EQ(r->points.size(), c.points);
  }
}

}  // namespace
}  // namespace tilegrab
