/*
 * Feeds whole GeoJSON and KML texts to read_outline and read_outline_file and compares the
 * polygons, the exact error lines and the calls of the callback with what is expected. Most tests
 * walk a table of named cases, and SCOPED_TRACE puts the name of the case into a failure. The
 * texts are put together from a few shared rings, each format's square and hole standing for the
 * same corners, so one set of expected points serves both. Several tests lower the limits until a
 * text just fits or goes one step beyond.
 */
#include "outline/outline_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/piece_source.h"

namespace tilegrab {
namespace {

using Ring = std::vector<std::pair<double, double>>;  // (lat, lon)
using Polygons = std::vector<std::vector<Ring>>;

// Copies the polygons into nested vectors of pairs, which EXPECT_EQ can compare and print as they
// are. The order of the rings is kept, so a comparison also shows that the outer boundary comes
// first. Coordinates are compared exactly, without a tolerance: "47.2" in a text has to be parsed
// to the same double as the literal 47.2.
Polygons polygons_of(const OutlineReading& r) {
  Polygons out;
  for (const OutlinePolygon& p : r.polygons) {
    std::vector<Ring> rings;
    for (const OutlineRing& ring : p.rings) {
      Ring points;
      for (const GeoPoint& q : ring) points.emplace_back(q.lat, q.lon);
      rings.push_back(points);
    }
    out.push_back(rings);
  }
  return out;
}

// A count of zero or less gives an empty string.
std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A square ring, closed, as GeoJSON writes one: [lon, lat] pairs.
const std::string kSquare = "[[8,47],[9,47],[9,48],[8,48],[8,47]]";
// A triangle: 4 positions as written, 3 corners once read. With the 5 positions of kSquare it
// makes the 9 that the tests of max_points count on.
const std::string kHole = "[[8.2,47.2],[8.4,47.2],[8.4,47.4],[8.2,47.2]]";
// What kSquare has to come back as: latitude first, where the file writes longitude first, and 4
// corners for 5 positions, since the closing repeat is left out. A reader that swapped the two
// numbers would give {8, 47} here.
const Ring kSquarePoints = {{47, 8}, {47, 9}, {48, 9}, {48, 8}};
const Ring kHolePoints = {{47.2, 8.2}, {47.2, 8.4}, {47.4, 8.4}};

std::string kml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n" +
         body + "</Document></kml>\n";
}

// Adds two levels of depth, LinearRing and coordinates, and no line break of its own, so a ring
// stays on the line where the body puts it.
std::string kml_ring(const std::string& coordinates) {
  return "<LinearRing><coordinates>" + coordinates +
         "</coordinates></LinearRing>";
}

const std::string kKmlSquare = "8,47 9,47 9,48 8,48 8,47";
// The corners of kHole, each with an altitude, so that comparing with kHolePoints also shows the
// third number being dropped.
const std::string kKmlHole = "8.2,47.2,0 8.4,47.2,0 8.4,47.4,0 8.2,47.2,0";

TEST(OutlineReader, ReadsThePolygonsOfEitherFormat) {
  struct Case {
    const char* name;
    std::string text;
    OutlineFormat format;
    Polygons polygons;
  };
  // Some texts hold decoys that must not turn up among the polygons: a complete Polygon inside the
  // properties, one in the gx namespace, and a first "coordinates" member that a later one
  // replaces. The ring left open has 4 positions and no repeat, so all 4 stay. In the
  // MultiGeometry case the hole is written first but expected second. Its other ring starts with
  // "+1,2" and ends with "1e0,2": the repeat is recognised by value, not by spelling, so 3 of the
  // 4 positions remain.
  const Case cases[] = {
      {"a GeoJSON Polygon with a hole",
       "{\"type\": \"Polygon\", \"coordinates\": [" + kSquare + "," + kHole +
           "]}",
       OutlineFormat::kGeoJson,
       {{kSquarePoints, kHolePoints}}},
      {"a MultiPolygon, altitudes passed over",
       "{\"coordinates\": [[" + kSquare +
           "], [[[1,2,300],[3,2,300],[3,4,0],[1,2,0]]]], \"type\": "
           "\"MultiPolygon\"}",
       OutlineFormat::kGeoJson,
       {{kSquarePoints}, {{{2, 1}, {2, 3}, {4, 3}}}}},
      {"a FeatureCollection: properties, null geometries and lines passed "
       "over, a GeometryCollection looked into",
       "\xEF\xBB\xBF\n{\"type\":\"FeatureCollection\",\"name\":\"x\","
       "\"features\":[\n"
       "{\"type\":\"Feature\",\"properties\":{\"type\":\"Polygon\","
       "\"coordinates\":[[[0,0],[1,0],[1,1],[0,0]]],\"deep\":[[[[[1]]]]]},"
       "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[" +
           kSquare +
           "]}},\n"
           "{\"type\":\"Feature\",\"properties\":null,\"geometry\":null},\n"
           "{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\","
           "\"coordinates\":[[0,0],[5,5]]}},\n"
           "{\"type\":\"Feature\",\"geometry\":{\"type\":"
           "\"GeometryCollection\",\"geometries\":[{\"type\":\"Point\","
           "\"coordinates\":[1,1]},{\"type\":\"Polygon\",\"coordinates\":[" +
           kHole + "]}]}}]}",
       OutlineFormat::kGeoJson,
       {{kSquarePoints}, {kHolePoints}}},
      {"the type after the members it decides about, the last of two "
       "members with one name",
       "{\"coordinates\":[[[0,0],[1,0],[1,1],[0,0]]],\"features\":[1],"
       "\"coordinates\":[" +
           kSquare + "],\"type\":\"Point\",\"type\":\"Polygon\"}",
       OutlineFormat::kGeoJson,
       {{kSquarePoints}}},
      {"a ring left open, and the ends of the ranges",
       "{\"type\":\"Polygon\",\"coordinates\":[[[-180,-90],[180,-90],"
       "[180,90],[-180,90]]]}",
       OutlineFormat::kGeoJson,
       {{{{-90, -180}, {-90, 180}, {90, 180}, {90, -180}}}}},
      {"KML: a Placemark's Polygon with a hole",
       kml("<Placemark><name>Area</name><Polygon><extrude>0</extrude>"
           "<outerBoundaryIs>" +
           kml_ring(kKmlSquare) + "</outerBoundaryIs><innerBoundaryIs>" +
           kml_ring(kKmlHole) + "</innerBoundaryIs></Polygon></Placemark>"),
       OutlineFormat::kKml,
       {{kSquarePoints, kHolePoints}}},
      {"KML: a MultiGeometry in a Folder, the hole first, blanks around "
       "the commas, lines and points passed over",
       kml("<Folder><Placemark><MultiGeometry>"
           "<Point><coordinates>1,1</coordinates></Point>"
           "<LineString><coordinates>0,0 5,5</coordinates></LineString>"
           "<Polygon><innerBoundaryIs>" +
           kml_ring("\n  8.2, 47.2  8.4 ,47.2\t8.4,47.4 8.2,47.2\n") +
           "</innerBoundaryIs><outerBoundaryIs>" + kml_ring(kKmlSquare) +
           "</outerBoundaryIs></Polygon>"
           "<Polygon><outerBoundaryIs>" +
           kml_ring("+1,2 3,2 3,4 1e0,2") +
           "</outerBoundaryIs></Polygon></MultiGeometry></Placemark>"
           "</Folder>"),
       OutlineFormat::kKml,
       {{kSquarePoints, kHolePoints}, {{{2, 1}, {2, 3}, {4, 3}}}}},
      {"KML without a namespace; other namespaces passed over",
       "<kml xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Placemark>"
       "<gx:Polygon><outerBoundaryIs>" +
           kml_ring("0,0 1,0 1,1 0,0") +
           "</outerBoundaryIs></gx:Polygon><Polygon><outerBoundaryIs>" +
           kml_ring(kKmlSquare) +
           "</outerBoundaryIs></Polygon></Placemark></kml>",
       OutlineFormat::kKml,
       {{kSquarePoints}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutlineReading r = read_outline(c.text);
    // EXPECT instead of ASSERT lets the case run on, so a failure shows the error text next to the
    // format and the polygons that came back.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(polygons_of(r), c.polygons);
  }
}

TEST(OutlineReader, RefusesWithOneLineNamingWhereAndWhat) {
  // Left open on purpose: a case adds its coordinates and the closing brace, or leaves the end off
  // to get a text that is cut short.
  const std::string polygon = "{\"type\":\"Polygon\",\"coordinates\":";
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"empty", "", "the file is empty"},
      {"neither format", "lat,lon\n47,8\n",
       "neither GeoJSON (which begins with '{') nor KML (which begins with "
       "'<')"},
      {"a JSON array", "[1, 2]",
       "neither GeoJSON (which begins with '{') nor KML (which begins with "
       "'<')"},
      {"broken JSON", "{\n\"type\": \"Polygon\",\n\"coordinates\": [[1,2],\n}",
       "line 4: not readable as JSON: syntax error while parsing value - "
       "unexpected '}'; expected '[', '{', or a literal"},
      {"JSON cut short", polygon + "[[[1,2]",
       "line 1: not readable as JSON: syntax error while parsing array - "
       "unexpected end of input; expected ']'"},
      {"no type", "{\"coordinates\": []}",
       "the top-level object: no \"type\" member naming a GeoJSON type"},
      {"an unknown type", "{\"type\": \"Polygonn\"}",
       "the top-level object: \"type\": \"Polygonn\" is no GeoJSON type"},
      {"features not an array",
       "{\"type\":\"FeatureCollection\",\"features\":{}}",
       "features: not an array"},
      {"a Feature without geometry",
       "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":"
       "\"Feature\"}]}",
       "features[0]: a Feature without a \"geometry\" member"},
      {"a ring too short",
       "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
       "\"geometry\":{\"type\":\"MultiPolygon\",\"coordinates\":[[" +
           kSquare + "],[[[1,2],[3,4],[1,2]]]]}}]}",
       "features[0].geometry.coordinates[1][0]: a ring needs 4 positions or "
       "more (the first again at the end), not 3"},
      {"a position of one number", polygon + "[[[1,2],[3],[5,6],[1,2]]]}",
       "coordinates[0][1]: a position is [longitude, latitude] or "
       "[longitude, latitude, altitude], not [3]"},
      {"a position of text", polygon + "[[[1,2],[\"8\",47],[5,6],[1,2]]]}",
       "coordinates[0][1]: a position is [longitude, latitude] or "
       "[longitude, latitude, altitude], not [\"8\",47]"},
      {"a position of an object: its geometry members, by name",
       polygon + "[[[1,2],{\"z\":1,\"type\":\"x\",\"coordinates\":[3]},[5,6],"
                 "[1,2]]]}",
       "coordinates[0][1]: a position is [longitude, latitude] or "
       "[longitude, latitude, altitude], not {\"coordinates\":[3],\"type\":"
       "\"x\"}"},
      {"a long position, cut short",
       polygon + "[[[1,2],[" + repeated("1,", 1000) + "1],[5,6],[1,2]]]}",
       "coordinates[0][1]: a position is [longitude, latitude] or "
       "[longitude, latitude, altitude], not [" +
           repeated("1,", 19) + "1..."},
      {"a position of a long text, cut short",
       polygon + "[[[1,2],[\"" + repeated("\u00e9", 100) + "\"],[5,6]]]}",
       "coordinates[0][1]: a position is [longitude, latitude] or "
       "[longitude, latitude, altitude], not [\"" +
           repeated("\u00e9", 19) + "..."},
      {"the fault of the member the type names, not of another",
       "{\"geometry\":{\"type\":\"Polygonn\"},\"coordinates\":[[]],"
       "\"type\":\"MultiPolygon\"}",
       "coordinates[0]: a polygon is an array of one ring or more"},
      {"a latitude out of range",
       polygon + "[[[8,47],[8.5,98.5],[9,48],[8,47]]]}",
       "coordinates[0][1]: latitude 98.5 lies outside -90 to 90"},
      {"a longitude out of range", polygon + "[[[180.5,1],[1,1],[1,2]]]}",
       "coordinates[0][0]: longitude 180.5 lies outside -180 to 180"},
      {"a number too large for JSON", polygon + "[[[1e999,1]]]}",
       "not readable as JSON: number overflow parsing '1e999'"},
      {"no polygon",
       "{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\","
       "\"coordinates\":[1,2]}}",
       "no Polygon or MultiPolygon in the file"},
      {"JSON nested deep", "{\"type\":" + repeated("[", 1000000),
       "arrays and objects nested more than 64 deep"},
      {"properties nested deep",
       "{\"properties\":" + repeated("{\"a\":", 100) + "1" +
           repeated("}", 100) + "}",
       "arrays and objects nested more than 64 deep"},
      {"broken XML", kml("<Placemark>\n<Polygon></Placemark>"),
       "line 4: not readable as XML: mismatched tag"},
      {"not KML",
       "<?xml version=\"1.0\"?>\n<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>",
       "line 2: the root element is <gpx>, not <kml>: not a KML file"},
      {"a DOCTYPE",
       "<!DOCTYPE kml [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><kml>&x;"
       "</kml>",
       "line 1: a DOCTYPE declaration, which KML files do not have"},
      {"XML nested deep", "<kml>" + repeated("<a>", 1000000),
       "line 1: elements nested more than 64 deep"},
      {"a KML comment longer than 1 MiB",
       kml("<Placemark>\n<!--" + std::string(std::size_t{1} << 20, 'c') + "->"),
       "line 4: a tag, comment or other markup longer than 1 MiB"},
      {"a KML attribute value longer than 1 MiB",
       kml("<Placemark name=\"" + std::string(std::size_t{1} << 20, 'n') +
           "\">"),
       "line 3: a tag, comment or other markup longer than 1 MiB"},
      {"a tuple of one number",
       kml("<Placemark><Polygon><outerBoundaryIs>\n" +
           kml_ring("8,47 9,47\n9 8,48 8,47") +
           "</outerBoundaryIs></Polygon></Placemark>"),
       "line 4: <coordinates> holds \"9\", not longitude,latitude or "
       "longitude,latitude,altitude"},
      {"a tuple of four numbers",
       kml("<Placemark><Polygon><outerBoundaryIs>" +
           kml_ring("8,47,0,1 9,47 9,48 8,47") +
           "</outerBoundaryIs></Polygon></Placemark>"),
       "line 3: <coordinates> holds \"8,47,0,1\", not longitude,latitude or "
       "longitude,latitude,altitude"},
      {"a tuple of words",
       kml("<Placemark><Polygon><outerBoundaryIs>" +
           kml_ring("8,47 nine,47 9,48 8,47") +
           "</outerBoundaryIs></Polygon></Placemark>"),
       "line 3: <coordinates> holds \"nine,47\", not longitude,latitude or "
       "longitude,latitude,altitude"},
      {"a KML latitude out of range",
       kml("<Placemark><Polygon><outerBoundaryIs>" +
           kml_ring("8,47 9,95.5 9,48 8,47") +
           "</outerBoundaryIs></Polygon></Placemark>"),
       "line 3: <coordinates>: latitude 95.5 lies outside -90 to 90"},
      {"a KML ring too short",
       kml("<Placemark><Polygon><outerBoundaryIs>" + kml_ring("8,47 9,47") +
           "</outerBoundaryIs></Polygon></Placemark>"),
       "line 3: <coordinates>: a ring needs 4 positions or more (the first "
       "again at the end), not 2"},
      {"a Polygon with holes only",
       kml("<Placemark>\n<Polygon><innerBoundaryIs>" + kml_ring(kKmlHole) +
           "</innerBoundaryIs></Polygon></Placemark>"),
       "line 4: <Polygon> has no <outerBoundaryIs> with <coordinates>"},
      {"no KML polygon",
       kml("<Placemark><Point><coordinates>1,2</coordinates></Point>"
           "</Placemark>"),
       "no <Polygon> in the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutlineReading r = read_outline(c.text);
    EXPECT_EQ(r.error, c.error);
    // Polygons read before the fault must not come back either: in the GeoJSON case of a ring too
    // short, the first polygon of the MultiPolygon is a good square.
    EXPECT_TRUE(r.polygons.empty());
  }
}

TEST(OutlineReader, KeepsToItsLimits) {
  OutlineLimits limits;
  // The case of 2001 blanks is one byte over this. As it holds neither '{' nor '<', its expected
  // message also shows that the size is checked before the format.
  limits.max_bytes = 2000;
  limits.max_points = 8;  // positions as written, the repeats too
  // A KML ring needs exactly this depth: kml, Document, Placemark, Polygon, the boundary element,
  // LinearRing and coordinates are 7. A Polygon in a FeatureCollection needs 7 too: the
  // collection, its features, the feature, the geometry, the coordinates, the ring and the
  // position.
  limits.max_depth = 7;   // kml Document Placemark Polygon ... coordinates
  // The square's 5 positions and the hole's 4 make 9, one over the limit of 8. The ninth is the
  // hole's last, at index 3, which is why the error names coordinates[1][0][3].
  const std::string nine_positions =
      "{\"type\":\"MultiPolygon\",\"coordinates\":[[" + kSquare + "],[" +
      kHole + "]]}";
  const std::string nine_tuples =
      kml("<Placemark><Polygon><outerBoundaryIs>" + kml_ring(kKmlSquare) +
          "</outerBoundaryIs><innerBoundaryIs>" + kml_ring(kKmlHole) +
          "</innerBoundaryIs></Polygon></Placemark>");
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // The count runs on from one feature to the next: two squares have 10 positions, and the ninth
  // is index 3 of the second square. The cases a level too deep reach 8: seven arrays inside the
  // object for JSON, six Folders inside kml and Document for XML.
  const Case cases[] = {
      {"a byte too many", std::string(2001, ' '),
       "the file is larger than 2000 bytes"},
      {"a GeoJSON position too many", nine_positions,
       "coordinates[1][0][3]: more than 8 points"},
      {"a GeoJSON position too many, in the second feature",
       "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":"
       "\"Feature\",\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[" +
           kSquare +
           "]}},{\"type\":\"Feature\",\"geometry\":{\"type\":\"Polygon\","
           "\"coordinates\":[" +
           kSquare + "]}}]}",
       "features[1].geometry.coordinates[0][3]: more than 8 points"},
      {"a KML position too many", nine_tuples, "line 3: more than 8 points"},
      {"JSON a level too deep", "{\"type\":[[[[[[[1]]]]]]]}",
       "arrays and objects nested more than 7 deep"},
      {"XML a level too deep",
       kml(repeated("<Folder>", 6) + repeated("</Folder>", 6)),
       "line 3: elements nested more than 7 deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_outline(c.text, limits).error, c.error);
  }
  // At the limits, read.
  limits.max_points = 9;
  // The exact size of the longer of the two texts, so a file of just max_bytes bytes has to be
  // accepted; only more than that is too large.
  limits.max_bytes = nine_tuples.size();
  EXPECT_EQ(read_outline(nine_positions, limits).error, "");
  EXPECT_EQ(read_outline(nine_tuples, limits).error, "");
  // The positions of a member that is not looked into do not count.
  EXPECT_EQ(read_outline("{\"type\":\"Polygon\",\"features\":[{\"type\":"
                         "\"Polygon\",\"coordinates\":[" +
                             kHole + "]}],\"coordinates\":[" + kSquare + "]}",
                         limits)
                .error,
            "");
  // Seven deep is read (and found to be no geometry).
  EXPECT_EQ(read_outline("{\"type\":[[[[[[1]]]]]]}", limits).error,
            "the top-level object: no \"type\" member naming a GeoJSON "
            "type");
}

// Here the limit is reached in two ways. The second text has no ring and no position, only 1001
// bare numbers under "coordinates", and its error names no place in the file, unlike the
// "coordinates[1][0][3]: ..." of the test above.
TEST(OutlineReader, CountsNumbersOnlyWhereGeometryLives) {
  // Numbers in the properties do not count against the points.
  OutlineLimits limits;
  // Just the 5 positions of kSquare, so counting even one number of the properties or the bbox on
  // top would refuse the file.
  limits.max_points = 5;
  std::string many = "[" + repeated("1,", 1000) + "1]";
  OutlineReading r =
      read_outline("{\"type\":\"Feature\",\"properties\":{\"values\":" + many +
                       "},\"bbox\":" + many +
                       ",\"geometry\":{\"type\":\"Polygon\","
                       "\"coordinates\":[" +
                       kSquare + "]}}",
                   limits);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(polygons_of(r), Polygons{{kSquarePoints}});
  // Where they do, a file of numbers is stopped while it is parsed.
  EXPECT_EQ(read_outline("{\"coordinates\":" + many + "}", limits).error,
            "more than 5 points");
}

// A long GeoJSON read calls back every few thousand pieces, and what the
// callback throws ends the read: how a run answers a stop while it reads.
TEST(OutlineReader, CallsBackWhileAGeoJsonFileIsRead) {
  // Not derived from std::exception, so a handler for that type could not catch it on the way;
  // EXPECT_THROW then asks for this very type to arrive at the caller.
  struct Stop {};
  const std::string feature =
      "{\"type\":\"Feature\",\"properties\":{\"name\":\"x\"},"
      "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[" +
      kSquare + "]}}";
  // One feature and 9999 more, each led by a comma: 10000 in all, with no comma after the last.
  const std::string many = "{\"type\":\"FeatureCollection\",\"features\":[" +
                           feature + repeated("," + feature, 9999) + "]}";
  std::size_t calls = 0;
  OutlineReading r = read_outline(many, {}, [&calls] { ++calls; });
  EXPECT_EQ(r.error, "");
  // Being called back must not disturb the read: one polygon for each feature, none lost or
  // doubled.
  EXPECT_EQ(r.polygons.size(), 10000u);
  // Some 60 pieces a feature, a call every few thousand.
  EXPECT_GT(calls, 50u);
  // The bounds are wide because the exact spacing of the calls is left to the reader. Below 1000
  // calls for 10000 features means fewer than one call for every ten features, so the callback
  // costs little; the lower bound keeps a caller from waiting long.
  EXPECT_LT(calls, 1000u);
  // The callback throws the first time it is called, so the read ends there and gives no
  // OutlineReading.
  EXPECT_THROW(read_outline(many, {}, [] { throw Stop{}; }), Stop);
  // A file read through its reader is called back alike.
  testing::PieceSource source{many};
  EXPECT_THROW(read_outline_file(source.reader(), {}, [] { throw Stop{}; }),
               Stop);
  // Nothing long, no call needed.
  EXPECT_EQ(
      read_outline("{\"type\":\"Polygon\",\"coordinates\":[" + kSquare + "]}",
                   {}, [] { throw Stop{}; })
          .error,
      "");
}

// A file read through its reader gives what it gives whole; a read that
// fails is told apart, and a file too large is read no further than a
// byte past the limit.
TEST(OutlineReader, ReadsAFileThroughItsReader) {
  const std::string file =
      "{\"type\":\"Polygon\",\"coordinates\":[" + kSquare + "]}";
  OutlineLimits small;
  // The file has 71 bytes, so the limit becomes 35 and read_outline_file asks for at most 36. In
  // pieces of 5 bytes, seven reads bring 35; the eighth is asked for a single byte, and with it
  // the loop ends. The 36 bytes it holds are more than 35, so read_outline refuses them by size
  // without looking at the cut-off JSON.
  small.max_bytes = file.size() / 2;
  struct Case {
    const char* name;
    testing::PieceSource source;
    OutlineLimits limits;
    // False only where a read fails and nullopt is expected. A file that is too large still counts
    // as read, because it gives an OutlineReading with an error in it.
    bool read;
    std::string error;
  };
  // Not const, unlike the other tables: reading changes the source that a case holds, so each case
  // has a source of its own.
  Case cases[] = {
      {"whole", {file}, {}, true, ""},
      {"in pieces of 3 bytes", {file, 3}, {}, true, ""},
      {"a read that fails", {file, 3, 20}, {}, false, ""},
      {"a byte too large",
       {file, 5},
       small,
       true,
       "the file is larger than " + std::to_string(small.max_bytes) + " bytes"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<OutlineReading> r =
        read_outline_file(c.source.reader(), c.limits);
    // ASSERT leaves the whole test at the first mismatch, so the cases after it do not run.
    ASSERT_EQ(r.has_value(), c.read);
    // Checks how far the source was read, not only what came of it; reading a large file whole
    // would give the same error text and be noticed only here.
    EXPECT_EQ(c.source.read, c.source.expected_read(c.limits.max_bytes));
    // A failed read has no error text and no polygons to compare.
    if (!r) continue;
    EXPECT_EQ(r->error, c.error);
    // The file holds a single Polygon, so the count is 1 when it is accepted and 0 when it is
    // refused.
    EXPECT_EQ(r->polygons.size(), c.error.empty() ? 1u : 0u);
  }
}

}  // namespace
}  // namespace tilegrab
