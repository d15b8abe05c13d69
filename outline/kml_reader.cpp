// The KML side of read_outline, with expat: the rings of every <Polygon>,
// read as their <coordinates> end.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <system_error>

#include "base/message_text.h"
#include "outline/outline_parts.h"
#include "xml/xml_reader.h"

namespace tilegrab::outline_parts {

namespace {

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
  // Work on a copy, so that `text` is untouched when no number is found.
  std::string_view rest = text;
  if (rest.starts_with('+')) {
    rest.remove_prefix(1);
    // from_chars reads a '-' itself, so without this test "+-5" would pass as -5.
    if (rest.starts_with('+') || rest.starts_with('-')) return false;
  }
  const char* end = rest.data() + rest.size();
  auto [stop, ec] = std::from_chars(rest.data(), end, value);
  if (ec == std::errc::invalid_argument) return false;
  // Counted from the start of `text`, not of `rest`, so a skipped '+' is included: "+12.5,50"
  // gives 5, `written` becomes "+12.5" and ",50" is left.
  std::size_t used = static_cast<std::size_t>(stop - text.data());
  written = text.substr(0, used);
  text.remove_prefix(used);
  // Too large for a double: out of range, as the range check says.
  if (ec == std::errc::result_out_of_range) value = HUGE_VAL;
  // from_chars also accepts "nan". It is refused here after `text` has been shortened, so a caller
  // that wants to quote the input must keep its own copy.
  return !std::isnan(value);
}

// Which part of a polygon the parser is in.
enum class Boundary { kNone, kOuter, kInner };

// Serves one document: polygons and the point count build up over the parse and are never reset.
// `limits` is held by reference and must outlive the reader.
class Reader : public XmlContent {
 public:
  explicit Reader(const OutlineLimits& limits)
      : limits_(limits), xml_(*this, {"KML", "kml", limits.max_depth}) {}

  OutlineReading read(std::string_view bytes) {
    xml_.feed(bytes);
    xml_.finish();
    // Faults found in the content go through xml_.fail() too, so this one test covers them, and
    // polygons already finished are then dropped.
    if (xml_.failed()) return {OutlineFormat::kKml, {}, xml_.error()};
    if (polygons_.empty())
      return {OutlineFormat::kKml, {}, "no <Polygon> in the file"};
    return {OutlineFormat::kKml, std::move(polygons_), {}};
  }

 private:
  void text(std::string_view piece) override {
    // The parser may deliver one run of text in several pieces, so they are joined here and read
    // only at the end tag.
    if (in_coordinates_) text_.append(piece);
  }

  void fail(const std::string& what, unsigned long long line = 0) {
    xml_.fail(what, line);
  }

  // Elements outside the root element's namespace are ignored, even if their local names match.
  bool ours(XmlName name) const { return name.space == xml_.root_space(); }

  void start_element(XmlName name, const char* const*) override {
    if (!ours(name)) return;
    if (name.local == "Polygon") {
      if (polygon_depth_ > 0) return fail("a <Polygon> inside a <Polygon>");
      // The depth here counts the <Polygon> itself; at its end tag it is one less, hence the + 1
      // in end_element. A <Polygon> opened at depth 4 is closed at depth 3.
      polygon_depth_ = xml_.depth();
      polygon_ = {};
      has_outer_ = false;
      polygon_line_ = xml_.line();
    } else if (polygon_depth_ == 0) {
      return;
    } else if (name.local == "outerBoundaryIs") {
      boundary_ = Boundary::kOuter;
    } else if (name.local == "innerBoundaryIs") {
      boundary_ = Boundary::kInner;
    } else if (name.local == "coordinates" && boundary_ != Boundary::kNone) {
      in_coordinates_ = true;
      text_.clear();
      coordinates_line_ = xml_.line();
    }
  }

  void end_element(XmlName name) override {
    if (!ours(name)) return;
    if (name.local == "coordinates" && in_coordinates_) {
      in_coordinates_ = false;
      // Must run while boundary_ is still set, since it decides whether the ring is outer or
      // inner.
      add_ring();
    } else if (name.local == "outerBoundaryIs" ||
               name.local == "innerBoundaryIs") {
      boundary_ = Boundary::kNone;
    } else if (name.local == "Polygon" && xml_.depth() + 1 == polygon_depth_) {
      polygon_depth_ = 0;
      if (!has_outer_) {
        fail("<Polygon> has no <outerBoundaryIs> with <coordinates>",
             polygon_line_);
        return;
      }
      polygons_.push_back(std::move(polygon_));
    }
  }

  void add_ring() {
    OutlineRing ring;
    std::string_view text = text_;
    for (skip_blanks(text); !text.empty(); skip_blanks(text)) {
      // add_position has already reported the fault.
      if (!add_position(text, ring)) return;
    }
    std::string fault = close_ring(ring);
    if (!fault.empty())
      return fail("<coordinates>: " + fault, coordinates_line_);
    if (boundary_ == Boundary::kOuter) {
      if (has_outer_)
        return fail("<Polygon> has two outer boundaries", coordinates_line_);
      has_outer_ = true;
      // The outer ring goes first even when the file puts inner boundaries before it: inner A,
      // outer, inner B is stored as outer, A, B.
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
      // The count is tested first, so a fourth number, as in "1,2,3,4", is refused before it could
      // be written past the arrays.
      if (count == 3 || !take_number(text, numbers[count], written[count]))
        return bad_tuple(tuple);
      ++count;
      std::string_view after = text;
      skip_blanks(after);
      if (!after.starts_with(',')) break;
      after.remove_prefix(1);
      skip_blanks(after);
      // `text` moves over blanks only when a comma was found. In "10,50 11,51" it stops right
      // after 50, so the check below sees the blank that ends the tuple, while "10,50x" is
      // refused.
      text = after;
    }
    if (count < 2 || (!text.empty() && !xml_blank(text.front())))
      return bad_tuple(tuple);
    // Counts points over all rings of the file, before closing; exactly max_points are allowed.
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
    // KML writes longitude first, the ring stores latitude first: "10,50" becomes {50, 10}. An
    // altitude must be a number but is then dropped.
    ring.push_back({numbers[1], numbers[0]});
    return true;
  }

  bool bad_tuple(std::string_view tuple) {
    std::size_t end = 0;
    while (end < tuple.size() && !xml_blank(tuple[end])) ++end;
    fail("<coordinates> holds \"" + message_excerpt(tuple.substr(0, end)) +
             "\", not longitude,latitude or longitude,latitude,altitude",
         coordinates_line_);
    return false;
  }

  const OutlineLimits& limits_;
  XmlReader xml_;
  std::vector<OutlinePolygon> polygons_;
  // The <Polygon> being read: its depth (0: none open), its line, its
  // rings so far.
  int polygon_depth_ = 0;
  unsigned long long polygon_line_ = 0;
  OutlinePolygon polygon_;
  bool has_outer_ = false;
  Boundary boundary_ = Boundary::kNone;
  // The <coordinates> of a boundary being read: its text so far, its line.
  bool in_coordinates_ = false;
  // add_ring parses through a view into this string, so it must not change until the ring is done.
  std::string text_;
  unsigned long long coordinates_line_ = 0;
  std::size_t points_ = 0;
};

}  // namespace

OutlineReading read_kml(std::string_view bytes, const OutlineLimits& limits) {
  return Reader(limits).read(bytes);
}

}  // namespace tilegrab::outline_parts
