// The KML side of read_outline, with expat: the rings of every <Polygon>,
// read as their <coordinates> end.
#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <system_error>

#include "base/message_text.h"
#include "outline/outline_parts.h"

namespace tilegrab::outline_parts {

namespace {

// Expat names an element of a namespace "URI|local"; a local name holds no
// '|', so the last one splits the two.
constexpr char kNamespaceSeparator = '|';
// Expat takes its input in pieces whose length fits an int.
constexpr std::size_t kPiece = std::size_t{1} << 24;

// Both views point into the string expat passes to a callback, so they last no longer than that
// callback; start copies the one it keeps.
struct Name {
  std::string_view space;  // empty for no namespace
  std::string_view local;
};

Name split(const XML_Char* name) {
  std::string_view full(name);
  std::size_t bar = full.rfind(kNamespaceSeparator);
  if (bar == std::string_view::npos) return {{}, full};
  return {full.substr(0, bar), full.substr(bar + 1)};
}

bool xml_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skip_blanks(std::string_view& text) {
  while (!text.empty() && xml_blank(text.front())) text.remove_prefix(1);
}

// A decimal number at the front of `text` (a leading '+' allowed), taken
// off it; false when there is none.  Read the same way in every locale.
bool take_number(std::string_view& text, double& value,
                 std::string_view& written) {
  std::string_view rest = text;
  // from_chars takes a leading '-' but no '+', so the '+' is stepped over first. Without the
  // second check "+-5" would be read as -5.
  if (rest.starts_with('+')) {
    rest.remove_prefix(1);
    if (rest.starts_with('+') || rest.starts_with('-')) return false;
  }
  const char* end = rest.data() + rest.size();
  auto [stop, ec] = std::from_chars(rest.data(), end, value);
  if (ec == std::errc::invalid_argument) return false;
  // Measured from `text`, not `rest`, so a skipped '+' is counted too: "+8.2,47" gives 4 and
  // leaves ",47".
  std::size_t used = static_cast<std::size_t>(stop - text.data());
  written = text.substr(0, used);
  text.remove_prefix(used);
  // Too large for a double: out of range, as the range check says.
  if (ec == std::errc::result_out_of_range) value = HUGE_VAL;
  // from_chars also reads "nan" and "inf". NaN is refused here; an infinity goes on and fails the
  // range check if it stands for a longitude or latitude.
  return !std::isnan(value);
}

// Which part of a polygon the parser is in.
enum class Boundary { kNone, kOuter, kInner };

// Turns expat's events into polygons: start and end track the open Polygon, boundary and
// coordinates, on_text gathers the text, and add_ring parses it once the element ends. The parser
// holds this object's address, so it must not move while read runs. read moves the polygons out,
// so a Reader serves for one call.
class Reader {
 public:
  Reader(XML_Parser parser, const OutlineLimits& limits)
      : parser_(parser), limits_(limits) {
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetStartDoctypeDeclHandler(parser, on_doctype);
    XML_SetEntityDeclHandler(parser, on_entity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  }

  OutlineReading read(std::string_view bytes) {
    // The body runs at least once, so expat gets its final call even for empty input. A 40 MiB
    // file goes in as 16, 16 and 8 MiB, with `last` set on the third piece.
    do {
      std::size_t length = std::min(bytes.size(), kPiece);
      bool last = length == bytes.size();
      if (XML_Parse(parser_, bytes.data(), static_cast<int>(length), last) !=
          XML_STATUS_OK) {
        // A fail() inside a callback stops the parser, which makes XML_Parse report an error as
        // well; expat's own words serve when no such message was set.
        if (error_.empty()) {
          fail(std::string("not readable as XML: ") +
               XML_ErrorString(XML_GetErrorCode(parser_)));
        }
        return {OutlineFormat::kKml, {}, error_};
      }
      bytes.remove_prefix(length);
    } while (!bytes.empty());
    if (polygons_.empty())
      return {OutlineFormat::kKml, {}, "no <Polygon> in the file"};
    return {OutlineFormat::kKml, std::move(polygons_), {}};
  }

 private:
  static void on_start(void* self, const XML_Char* name, const XML_Char**) {
    static_cast<Reader*>(self)->start(split(name));
  }
  static void on_end(void* self, const XML_Char* name) {
    static_cast<Reader*>(self)->end(split(name));
  }
  static void on_text(void* self, const XML_Char* text, int length) {
    auto* reader = static_cast<Reader*>(self);
    if (reader->in_coordinates_)
      reader->text_.append(text, static_cast<std::size_t>(length));
  }
  static void on_doctype(void* self, const XML_Char*, const XML_Char*,
                         const XML_Char*, int) {
    static_cast<Reader*>(self)->fail(
        "a DOCTYPE declaration, which KML files do not have");
  }
  static void on_entity(void* self, const XML_Char*, int, const XML_Char*, int,
                        const XML_Char*, const XML_Char*, const XML_Char*,
                        const XML_Char*) {
    static_cast<Reader*>(self)->fail(
        "an entity declaration, which KML files do not have");
  }

  // Stops the parser with the message; the first message stands.
  void fail(const std::string& what, unsigned long long line = 0) {
    if (!error_.empty()) return;
    if (line == 0) line = XML_GetCurrentLineNumber(parser_);
    error_ = "line " + std::to_string(line) + ": " + what;
    XML_StopParser(parser_, XML_FALSE);
  }

  bool ours(Name name) const { return name.space == kml_namespace_; }

  void start(Name name) {
    // Counted before any return, elements of other namespaces included, because end takes one off
    // for each of them.
    ++depth_;
    // A stopped parser may still report an element it had begun.
    if (!error_.empty()) return;
    if (depth_ > limits_.max_depth) {
      fail("elements nested more than " + std::to_string(limits_.max_depth) +
           " deep");
      return;
    }
    if (depth_ == 1) {
      if (name.local != "kml") {
        fail("the root element is <" + message_excerpt(name.local) +
             ">, not <kml>: not a KML file");
      }
      // Whatever namespace the root has, even none, becomes the one ours() compares with.
      kml_namespace_ = name.space;
      return;
    }
    if (!ours(name)) return;
    if (name.local == "Polygon") {
      if (polygon_depth_ > 0) return fail("a <Polygon> inside a <Polygon>");
      polygon_depth_ = depth_;
      polygon_ = {};
      has_outer_ = false;
      polygon_line_ = XML_GetCurrentLineNumber(parser_);
    } else if (polygon_depth_ == 0) {
      return;
    } else if (name.local == "outerBoundaryIs") {
      boundary_ = Boundary::kOuter;
    } else if (name.local == "innerBoundaryIs") {
      boundary_ = Boundary::kInner;
    } else if (name.local == "coordinates" && boundary_ != Boundary::kNone) {
      // Reached inside a boundary of an open Polygon; the <coordinates> of a Point or LineString
      // elsewhere are passed over with their text.
      in_coordinates_ = true;
      text_.clear();
      coordinates_line_ = XML_GetCurrentLineNumber(parser_);
    }
  }

  void end(Name name) {
    // After this the element that ended had depth_ + 1: a Polygon opened at depth 4 leaves 3 here,
    // and 3 + 1 matches polygon_depth_.
    --depth_;
    if (!error_.empty() || depth_ == 0 || !ours(name)) return;
    if (name.local == "coordinates" && in_coordinates_) {
      in_coordinates_ = false;
      add_ring();
    } else if (name.local == "outerBoundaryIs" ||
               name.local == "innerBoundaryIs") {
      boundary_ = Boundary::kNone;
    } else if (name.local == "Polygon" && depth_ + 1 == polygon_depth_) {
      polygon_depth_ = 0;
      // With holes alone, rings[0] would be a hole, so such a polygon is refused.
      if (!has_outer_) {
        fail("<Polygon> has no <outerBoundaryIs> with <coordinates>",
             polygon_line_);
        return;
      }
      polygons_.push_back(std::move(polygon_));
    }
  }

  // Runs at the end of each <coordinates> in a boundary, so two of them in one <innerBoundaryIs>
  // give two holes. Empty text makes a ring of no positions, which close_ring refuses.
  void add_ring() {
    OutlineRing ring;
    std::string_view text = text_;
    for (skip_blanks(text); !text.empty(); skip_blanks(text)) {
      if (!add_position(text, ring)) return;
    }
    std::string fault = close_ring(ring);
    if (!fault.empty())
      return fail("<coordinates>: " + fault, coordinates_line_);
    if (boundary_ == Boundary::kOuter) {
      if (has_outer_)
        return fail("<Polygon> has two outer boundaries", coordinates_line_);
      has_outer_ = true;
      // Inner boundaries may come first in the file; inserting at the front keeps rings[0] the
      // outer one.
      polygon_.rings.insert(polygon_.rings.begin(), std::move(ring));
    } else {
      polygon_.rings.push_back(std::move(ring));
    }
  }

  // One "lon,lat[,alt]" tuple off the front of `text`; blanks may stand
  // around its commas.
  bool add_position(std::string_view& text, OutlineRing& ring) {
    const std::string_view tuple = text;
    double numbers[3] = {};
    std::string_view written[3];
    int count = 0;
    for (;;) {
      if (count == 3 || !take_number(text, numbers[count], written[count]))
        return bad_tuple(tuple);
      ++count;
      // `after` looks past blanks for a comma without moving `text`. In "8.2 , 47.1 8.3,47.3" the
      // comma joins 47.1 to 8.2; no comma follows 47.1, so `text` stays at the blank before 8.3,
      // where the next tuple starts.
      std::string_view after = text;
      skip_blanks(after);
      if (!after.starts_with(',')) break;
      after.remove_prefix(1);
      skip_blanks(after);
      text = after;
    }
    // "8.2 47.1" ends the loop with a count of 1; the second test refuses characters stuck to the
    // last number, as in "8.2,47.1x".
    if (count < 2 || (!text.empty() && !xml_blank(text.front())))
      return bad_tuple(tuple);
    // Tested before the point is added, so max_points itself is still allowed. The closing repeat
    // counts too, as close_ring runs later: a square written with five positions uses up five and
    // keeps four.
    if (points_ >= limits_.max_points) {
      fail(too_many_points(limits_), coordinates_line_);
      return false;
    }
    std::string fault =
        position_fault(numbers[0], numbers[1], written[0], written[1]);
    if (!fault.empty()) {
      fail("<coordinates>: " + fault, coordinates_line_);
      return false;
    }
    ++points_;
    // KML writes longitude first, OutlinePoint holds latitude first: "8.2,47.1" becomes {47.1,
    // 8.2}.
    ring.push_back({numbers[1], numbers[0]});
    return true;
  }

  // `tuple` reaches to the end of the whole coordinates text, so the message quotes it up to the
  // first blank. The result is false so that add_position can return it directly.
  bool bad_tuple(std::string_view tuple) {
    std::size_t end = 0;
    while (end < tuple.size() && !xml_blank(tuple[end])) ++end;
    fail("<coordinates> holds \"" + message_excerpt(tuple.substr(0, end)) +
             "\", not longitude,latitude or longitude,latitude,altitude",
         coordinates_line_);
    return false;
  }

  // Borrowed from read_kml, which frees it after the Reader is gone.
  XML_Parser parser_;
  const OutlineLimits& limits_;
  std::vector<OutlinePolygon> polygons_;
  std::string error_;
  std::string kml_namespace_;
  int depth_ = 0;
  // The <Polygon> being read: its depth (0: none open), its line, its
  // rings so far.
  int polygon_depth_ = 0;
  unsigned long long polygon_line_ = 0;
  OutlinePolygon polygon_;
  bool has_outer_ = false;
  Boundary boundary_ = Boundary::kNone;
  // The <coordinates> of a boundary being read: its text so far, its line.
  bool in_coordinates_ = false;
  std::string text_;
  unsigned long long coordinates_line_ = 0;
  std::size_t points_ = 0;
};

struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

OutlineReading read_kml(std::string_view bytes, const OutlineLimits& limits) {
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(
      XML_ParserCreateNS(nullptr, kNamespaceSeparator));
  if (!parser)
    return {OutlineFormat::kKml, {}, "out of memory while reading the file"};
  return Reader(parser.get(), limits).read(bytes);
}

}  // namespace tilegrab::outline_parts
