// The GeoJSON side of read_outline, with nlohmann-json's SAX parser: the
// file is read as a stream of events, and each GeoJSON object is judged
// when it ends, keeping only the polygons it yields (or its first fault),
// never the file's tree.  Time and memory grow with the file, not faster.
//
// What a file means is what a walk of its tree would find, member by
// member: only the members GeoJSON geometry lives in count (the last of
// two with one name), an object's "type" decides which of its members is
// looked into, and the first fault in that walk is the one reported.  As
// "type" may come after the members it decides about, an object keeps
// what each of its geometry members would give until its end.
#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/message_text.h"
#include "outline/outline_parts.h"

namespace tilegrab::outline_parts {

namespace {

using Json = nlohmann::json;

// Numbers a position may hold: longitude, latitude and an altitude.
constexpr std::size_t kNumbersPerPosition = 3;
// At most this much of the parser's own words goes into a message.
constexpr std::size_t kParserWords = 120;
// Events between two looks for a stop: well below a millisecond of work.
constexpr std::size_t kEventsPerLook = 4096;
// Bytes of a value's JSON text kept for a message: more than an excerpt
// (kExcerptLength) shows, so that the excerpt is that of the whole text.
constexpr std::size_t kTextKept = 64;

// The members a geometry is found through; every other member (the
// properties above all, which can be as large as the geometry) is passed
// over as it is read.
bool geometry_member(const std::string& key) {
  return key == "type" || key == "coordinates" || key == "geometry" ||
         key == "geometries" || key == "features";
}

std::string line_of(std::string_view bytes, std::size_t offset) {
  offset = std::min(offset, bytes.size());
  std::size_t lines = 1;
  for (std::size_t i = 0; i < offset; ++i) lines += bytes[i] == '\n';
  return "line " + std::to_string(lines);
}

// The parser's words without its own prefix ("[json.exception...] parse
// error at line 1, column 2: " or "[json.exception...] "): the line comes
// first in our messages.
std::string parser_words(const nlohmann::detail::exception& error) {
  std::string_view what = error.what();
  std::size_t colon = what.find(": ");
  std::size_t bracket = what.find("] ");
  if (error.id < 200 && colon != std::string_view::npos)
    what.remove_prefix(colon + 2);
  else if (bracket != std::string_view::npos)
    what.remove_prefix(bracket + 2);
  std::string out;
  for (char c : what.substr(0, kParserWords))
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  if (what.size() > kParserWords) out += "...";
  return out;
}

std::string member_path(const std::string& path, const char* key) {
  return path.empty() ? key : path + "." + key;
}

std::string item_path(const std::string& path, std::size_t i) {
  return path + "[" + std::to_string(i) + "]";
}

std::string fault_at(const std::string& path, const std::string& what) {
  return (path.empty() ? std::string("the top-level object") : path) + ": " +
         what;
}

// The start of a value's compact JSON text, as Json::dump writes it (the
// members of an object in the order of their names): the first kTextKept
// bytes or more, or all of it.  Built from the value's events, keeping
// that much of each open array or object only.
class TextStart {
 public:
  void scalar(const Json& value) { add(value.dump(), false); }

  void string(const std::string& value) {
    if (value.size() <= kTextKept) return add(Json(value).dump(), false);
    std::size_t length = kTextKept;
    while ((static_cast<unsigned char>(value[length]) & 0xC0) == 0x80) --length;
    std::string text = Json(value.substr(0, length)).dump();
    text.pop_back();  // the closing quote, which comes later
    add(std::move(text), true);
  }

  void start(bool object) {
    Open open;
    open.object = object;
    open_.push_back(std::move(open));
  }

  void key(const std::string& name) { open_.back().key = name; }

  void end() {
    Open done = std::move(open_.back());
    open_.pop_back();
    std::string text = done.object ? "{" : "[";
    bool cut = false;
    auto append = [&](const std::string& part, bool part_cut) {
      if (cut) return;
      text += part;
      cut = part_cut || text.size() > kTextKept;
    };
    if (done.object) {
      bool first = true;
      for (const auto& [name, member] : done.members) {
        append((first ? "" : ",") + Json(name).dump() + ":", false);
        append(member.first, member.second);
        first = false;
      }
    } else {
      append(done.text, done.cut);
    }
    append(done.object ? "}" : "]", false);
    add(std::move(text), cut);
  }

  // The text of the value, once it has ended.
  const std::string& text() const { return text_; }

 private:
  struct Open {
    bool object = false;
    std::string key;
    std::string text;  // an array's items so far
    bool cut = false;  // an array's text ends before its items do
    bool any = false;
    // An object's members: a later one of the same name replaces an
    // earlier one, as in the tree.
    std::map<std::string, std::pair<std::string, bool>> members;
  };

  void add(std::string text, bool cut) {
    if (open_.empty()) {
      text_ = std::move(text);
      return;
    }
    Open& top = open_.back();
    if (top.object) {
      top.members[top.key] = {std::move(text), cut};
      return;
    }
    if (top.cut) return;
    if (top.any) top.text += ',';
    top.any = true;
    top.text += text;
    top.cut = cut || top.text.size() > kTextKept;
  }

  std::vector<Open> open_;
  std::string text_;
};

// A scalar as the events give it.
struct Scalar {
  Json value;              // a number, true, false or null
  const std::string* str;  // the text of a string, else null
};

// Where the positions of a polygon lie and how many of each ring passed
// the test of their form: what finds the place of the position at which
// the limit of points is reached.
struct Counted {
  std::string path;  // the polygon's
  std::vector<std::size_t> rings;
};

// What walking one value yields: polygons, then maybe the fault that ended
// the walk.
struct Outcome {
  std::vector<OutlinePolygon> polygons;
  std::vector<Counted> counted;  // the polygons', and an unfinished one's
  std::size_t positions = 0;     // of the form of a position, all together
  std::string fault;             // empty when none

  bool failed() const { return !fault.empty(); }

  static Outcome failure(std::string why) {
    Outcome o;
    o.fault = std::move(why);
    return o;
  }

  void append(Outcome&& more) {
    if (polygons.empty()) {
      polygons = std::move(more.polygons);
    } else {
      for (OutlinePolygon& p : more.polygons) polygons.push_back(std::move(p));
    }
    for (Counted& c : more.counted) counted.push_back(std::move(c));
    positions += more.positions;
    fault = std::move(more.fault);
  }

  // The place of the position numbered `n` (from 0) of those counted.
  std::string place_of(std::size_t n) const {
    for (const Counted& c : counted) {
      for (std::size_t r = 0; r < c.rings.size(); ++r) {
        if (n < c.rings[r]) return item_path(item_path(c.path, r), n);
        n -= c.rings[r];
      }
    }
    return {};
  }
};

// The coordinates of one polygon, an array of rings, read from the events
// of the value at `level` (and below) of a "coordinates" member.
class PolygonReader {
 public:
  PolygonReader(std::size_t level, std::string path)
      : level_(level), path_(std::move(path)) {
    counted_.path = path_;
  }

  bool failed() const { return !fault_.empty(); }

  void scalar(std::size_t level, const Scalar& s) {
    if (failed()) return;
    if (level == level_) return fail(path_, kNotRings);
    if (level == level_ + 1) return fail(ring_path(), kNotPositions);
    if (level == level_ + 2) {
      TextStart text;
      if (s.str)
        text.string(*s.str);
      else
        text.scalar(s.value);
      return fail(position_path(), not_a_position(text.text()));
    }
    if (level == level_ + 3 && !bad_ && !s.str && s.value.is_number() &&
        numbers_count_ < kNumbersPerPosition) {
      numbers_[numbers_count_++] = s.value;
      return;
    }
    go_bad();
    if (s.str)
      text_.string(*s.str);
    else
      text_.scalar(s.value);
  }

  void start(std::size_t level, bool object) {
    if (failed()) return;
    if (level == level_) {
      if (object) fail(path_, kNotRings);
      return;
    }
    if (level == level_ + 1) {
      if (object) return fail(ring_path(), kNotPositions);
      ring_.clear();
      counted_.rings.push_back(0);
      return;
    }
    if (level == level_ + 2) {
      numbers_count_ = 0;
      bad_ = object;
      if (object) text_ = TextStart();
      if (object) text_.start(true);
      return;
    }
    go_bad();
    text_.start(object);
  }

  void key(const std::string& name) {
    if (!failed() && bad_) text_.key(name);
  }

  void end(std::size_t level) {
    if (failed()) return;
    if (level == level_) {
      if (polygon_.rings.empty()) fail(path_, kNotRings);
      return;
    }
    if (level == level_ + 1) {
      std::string fault = close_ring(ring_);
      if (!fault.empty()) return fail(ring_path(), fault);
      polygon_.rings.push_back(std::move(ring_));
      ring_ = {};
      ++ring_index_;
      position_index_ = 0;
      return;
    }
    if (level == level_ + 2) return position_done();
    text_.end();
  }

  // What the polygon yields, once its value has ended.
  Outcome finish() && {
    Outcome o;
    o.positions = positions_;
    o.counted.push_back(std::move(counted_));
    if (failed())
      o.fault = std::move(fault_);
    else
      o.polygons.push_back(std::move(polygon_));
    return o;
  }

 private:
  static constexpr const char* kNotRings =
      "a polygon is an array of one ring or more";
  static constexpr const char* kNotPositions =
      "a ring is an array of positions";

  static std::string not_a_position(const std::string& text) {
    return "a position is [longitude, latitude] or [longitude, latitude, "
           "altitude], not " +
           message_excerpt(text);
  }

  std::string ring_path() const { return item_path(path_, ring_index_); }
  std::string position_path() const {
    return item_path(ring_path(), position_index_);
  }

  void fail(const std::string& path, const std::string& what) {
    fault_ = fault_at(path, what);
  }

  // The position is not two or three numbers: from here on its text is
  // kept, starting with the numbers read so far.
  void go_bad() {
    if (bad_) return;
    bad_ = true;
    text_ = TextStart();
    text_.start(false);
    for (std::size_t i = 0; i < numbers_count_; ++i) text_.scalar(numbers_[i]);
  }

  void position_done() {
    if (!bad_ && numbers_count_ < 2) go_bad();
    if (bad_) {
      text_.end();
      return fail(position_path(), not_a_position(text_.text()));
    }
    // Of the form of a position: it counts towards the limit of points
    // (Outcome::place_of) before its range is looked at.
    ++positions_;
    ++counted_.rings.back();
    double lon = numbers_[0].get<double>();
    double lat = numbers_[1].get<double>();
    std::string fault =
        position_fault(lon, lat, numbers_[0].dump(), numbers_[1].dump());
    if (!fault.empty()) return fail(position_path(), fault);
    ring_.push_back({lat, lon});
    ++position_index_;
  }

  std::size_t level_;
  std::string path_;
  OutlinePolygon polygon_;
  OutlineRing ring_;
  Counted counted_;
  std::size_t ring_index_ = 0;
  std::size_t position_index_ = 0;
  std::size_t positions_ = 0;
  std::string fault_;
  // The position being read: its numbers while it is of the right form,
  // else the start of its text.
  std::array<Json, kNumbersPerPosition> numbers_;
  std::size_t numbers_count_ = 0;
  bool bad_ = false;
  TextStart text_;
};

// A "coordinates" member read both ways at once, as a Polygon's and as a
// MultiPolygon's, since the object's type may come after it.  At the
// second level at least one of the two fails, so at most one of them
// keeps anything for long.
class CoordinatesReader {
 public:
  explicit CoordinatesReader(const std::string& path)
      : path_(path), as_polygon_(0, path) {}

  void scalar(std::size_t level, const Scalar& s) {
    as_polygon_.scalar(level, s);
    if (level == 0) return multi_fail();
    if (level == 1 && !multi_failed()) polygon_.emplace(1, next_path());
    if (polygon_) polygon_->scalar(level, s);
    if (level == 1) polygon_done();
  }

  void start(std::size_t level, bool object) {
    as_polygon_.start(level, object);
    if (level == 0) {
      if (object) multi_fail();
      return;
    }
    if (level == 1 && !multi_failed()) polygon_.emplace(1, next_path());
    if (polygon_) polygon_->start(level, object);
  }

  void key(const std::string& name) {
    as_polygon_.key(name);
    if (polygon_) polygon_->key(name);
  }

  void end(std::size_t level) {
    as_polygon_.end(level);
    if (polygon_) polygon_->end(level);
    if (level == 1) polygon_done();
  }

  // True when neither way can change any more.
  bool settled() const { return as_polygon_.failed() && multi_failed(); }

  // What either way yields, once the member's value has ended.
  void finish(Outcome& polygon, Outcome& multi_polygon) && {
    polygon = std::move(as_polygon_).finish();
    multi_polygon = std::move(multi_);
  }

 private:
  bool multi_failed() const { return multi_.failed(); }

  void multi_fail() {
    if (!multi_failed()) multi_.fault = fault_at(path_, "not an array");
  }

  std::string next_path() const { return item_path(path_, index_); }

  void polygon_done() {
    if (!polygon_) return;
    multi_.append(std::move(*polygon_).finish());
    polygon_.reset();
    ++index_;
  }

  std::string path_;
  PolygonReader as_polygon_;
  Outcome multi_;
  std::optional<PolygonReader> polygon_;  // the MultiPolygon's current one
  std::size_t index_ = 0;
};

// What an object's geometry members would give, kept until its end.
struct MemberOutcome {
  bool given = false;
  Outcome outcome;  // nothing for "geometry": null

  void set(Outcome o) {
    given = true;
    outcome = std::move(o);
  }
};

enum class Member {
  kNone,
  kType,
  kFeatures,
  kGeometries,
  kGeometry,
  kCoordinates
};

Member member_of(const std::string& key) {
  if (key == "type") return Member::kType;
  if (key == "features") return Member::kFeatures;
  if (key == "geometries") return Member::kGeometries;
  if (key == "geometry") return Member::kGeometry;
  return Member::kCoordinates;  // the only other geometry member
}

// A GeoJSON object being read.
struct ObjectFrame {
  std::string path;
  Member member = Member::kNone;  // the member whose value comes next
  enum class Type { kNone, kString, kOther } type_kind = Type::kNone;
  std::string type;
  MemberOutcome features, geometries, geometry;
  bool coordinates_given = false;
  Outcome polygon, multi_polygon;

  MemberOutcome& list(Member m) {
    return m == Member::kFeatures ? features : geometries;
  }

  // What the object yields, as its type decides.
  Outcome finish() {
    if (type_kind != Type::kString)
      return fail("no \"type\" member naming a GeoJSON type");
    if (type == "FeatureCollection") return member_list(features, "features");
    if (type == "GeometryCollection")
      return member_list(geometries, "geometries");
    if (type == "Feature") {
      if (!geometry.given)
        return fail("a Feature without a \"geometry\" member");
      return std::move(geometry.outcome);
    }
    if (type == "Polygon" || type == "MultiPolygon") {
      if (!coordinates_given) return fail("no \"coordinates\" member");
      return std::move(type == "Polygon" ? polygon : multi_polygon);
    }
    if (type == "Point" || type == "MultiPoint" || type == "LineString" ||
        type == "MultiLineString")
      return {};
    return fail("\"type\": \"" + message_excerpt(type) +
                "\" is no GeoJSON type");
  }

 private:
  Outcome fail(const std::string& what) const {
    return Outcome::failure(fault_at(path, what));
  }

  Outcome member_list(MemberOutcome& m, const char* key) {
    if (!m.given) return fail(std::string("no \"") + key + "\" member");
    return std::move(m.outcome);
  }
};

// The events of the whole file: nesting and counting for every value, the
// members left out passed over, and the rest handed to what reads it.
class GeoJsonEvents {
 public:
  GeoJsonEvents(std::string_view bytes, const OutlineLimits& limits,
                const std::function<void()>& between_pieces)
      : bytes_(bytes), limits_(limits), between_pieces_(between_pieces) {}

  // The SAX interface of nlohmann-json.
  bool null() { return scalar({Json(nullptr), nullptr}); }
  bool boolean(bool value) { return scalar({Json(value), nullptr}); }
  bool number_integer(Json::number_integer_t value) {
    return number({Json(value), nullptr});
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    return number({Json(value), nullptr});
  }
  bool number_float(Json::number_float_t value, const std::string&) {
    return number({Json(value), nullptr});
  }
  bool string(std::string& value) { return scalar({Json(), &value}); }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return start(true); }
  bool end_object() { return end(); }
  bool start_array(std::size_t) { return start(false); }
  bool end_array() { return end(); }
  bool key(std::string& name) {
    look();
    if (dropping_) return true;
    if (!geometry_member(name)) {
      dropping_ = true;
      drop_level_ = open_;
      return true;
    }
    if (skipping_) return true;
    Frame& top = frames_.back();
    if (top.kind == Frame::kObject) {
      top.object.member = member_of(name);
    } else if (top.kind == Frame::kCoordinates) {
      top.coordinates->key(name);
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) {
    // Parse errors have the ids below 200; a number too large for a
    // double is reported without its place.
    error_ = error.id < 200
                 ? line_of(bytes_, position > 0 ? position - 1 : 0) +
                       ": not readable as JSON: " + parser_words(error)
                 : "not readable as JSON: " + parser_words(error);
    return false;
  }

  // The error that ended the parse, or empty.
  const std::string& error() const { return error_; }

  Outcome result() && { return std::move(root_); }

 private:
  // What reads the values inside an open container.
  struct Frame {
    enum Kind { kObject, kList, kCoordinates } kind;
    std::size_t opened;  // containers open when it began, its own too
    ObjectFrame object;  // kObject
    // kList: the array of a "features" or "geometries" member.
    std::string path;
    std::size_t index = 0;
    Outcome list;
    // kCoordinates
    std::unique_ptr<CoordinatesReader> coordinates;
  };

  void look() {
    if (++events_ % kEventsPerLook == 0 && between_pieces_) between_pieces_();
  }

  bool refuse(std::string why) {
    error_ = std::move(why);
    return false;
  }

  bool number(const Scalar& s) {
    if (!dropping_ && ++numbers_ > limits_.max_points * kNumbersPerPosition)
      return refuse(too_many_points(limits_));
    return scalar(s);
  }

  bool scalar(const Scalar& s) {
    look();
    if (dropping_) {
      if (open_ == drop_level_) dropping_ = false;
      return true;
    }
    if (!skipping_) value(s, false, false);
    return true;
  }

  bool start(bool object) {
    look();
    if (open_ >= static_cast<std::size_t>(limits_.max_depth))
      return refuse("arrays and objects nested more than " +
                    std::to_string(limits_.max_depth) + " deep");
    if (!dropping_ && !skipping_) value({}, true, object);
    ++open_;
    return true;
  }

  bool end() {
    look();
    --open_;
    if (dropping_) {
      if (open_ == drop_level_) dropping_ = false;
      return true;
    }
    if (skipping_) {
      if (open_ == skip_level_) skipping_ = false;
      return true;
    }
    Frame& top = frames_.back();
    if (top.kind == Frame::kCoordinates && open_ + 1 > top.opened) {
      if (!top.coordinates->settled())
        top.coordinates->end(open_ + 1 - top.opened);
      return true;
    }
    // The frame's own container ends.
    Frame done = std::move(top);
    frames_.pop_back();
    switch (done.kind) {
      case Frame::kObject:
        deliver(done.object.finish());
        break;
      case Frame::kList:
        deliver(std::move(done.list));
        break;
      case Frame::kCoordinates:
        done.coordinates->end(0);
        deliver_coordinates(std::move(*done.coordinates));
        break;
    }
    return true;
  }

  // A value begins (a container when `container`) where the top frame
  // reads.
  void value(const Scalar& s, bool container, bool object) {
    if (frames_.empty()) {
      // The top-level value, an object (read_outline saw its '{').
      push_object("");
      return;
    }
    Frame& top = frames_.back();
    switch (top.kind) {
      case Frame::kCoordinates: {
        std::size_t level = open_ - top.opened + 1;
        if (top.coordinates->settled()) return;
        if (container)
          top.coordinates->start(level, object);
        else
          top.coordinates->scalar(level, s);
        return;
      }
      case Frame::kList: {
        if (top.list.failed()) return skip(container);
        std::string at = item_path(top.path, top.index++);
        if (container && object) return push_object(at);
        deliver(Outcome::failure(fault_at(at, "not a GeoJSON object")));
        return skip(container);
      }
      case Frame::kObject:
        return member_value(top.object, s, container, object);
    }
  }

  void member_value(ObjectFrame& o, const Scalar& s, bool container,
                    bool object) {
    switch (o.member) {
      case Member::kType:
        o.type_kind = ObjectFrame::Type::kOther;
        if (s.str && !container) {
          o.type_kind = ObjectFrame::Type::kString;
          o.type = *s.str;
        }
        return skip(container);
      case Member::kFeatures:
      case Member::kGeometries: {
        const char* key =
            o.member == Member::kFeatures ? "features" : "geometries";
        std::string at = member_path(o.path, key);
        if (container && !object) {
          Frame f{Frame::kList, open_ + 1, {}, at, 0, {}, nullptr};
          frames_.push_back(std::move(f));
          return;
        }
        o.list(o.member).set(Outcome::failure(fault_at(at, "not an array")));
        return skip(container);
      }
      case Member::kGeometry: {
        std::string at = member_path(o.path, "geometry");
        if (!container && !s.str && s.value.is_null()) {
          o.geometry.set({});
          return;
        }
        if (container && object) return push_object(at);
        o.geometry.set(Outcome::failure(fault_at(at, "not a GeoJSON object")));
        return skip(container);
      }
      case Member::kCoordinates: {
        auto reader = std::make_unique<CoordinatesReader>(
            member_path(o.path, "coordinates"));
        if (!container) {
          reader->scalar(0, s);
          deliver_coordinates(std::move(*reader));
          return;
        }
        reader->start(0, object);
        Frame f{Frame::kCoordinates, open_ + 1, {}, {}, 0, {},
                std::move(reader)};
        frames_.push_back(std::move(f));
        return;
      }
      case Member::kNone:
        return skip(container);
    }
  }

  void push_object(std::string path) {
    Frame f{Frame::kObject, open_ + 1, {}, {}, 0, {}, nullptr};
    f.object.path = std::move(path);
    frames_.push_back(std::move(f));
  }

  // Nothing in the container that begins matters beyond its nesting and
  // its numbers.
  void skip(bool container) {
    if (!container) return;
    skipping_ = true;
    skip_level_ = open_;
  }

  // A value's outcome goes to what reads the frame below.
  void deliver(Outcome o) {
    if (frames_.empty()) {
      root_ = std::move(o);
      return;
    }
    Frame& top = frames_.back();
    if (top.kind == Frame::kList) {
      top.list.append(std::move(o));
      return;
    }
    ObjectFrame& parent = top.object;
    if (parent.member == Member::kGeometry)
      parent.geometry.set(std::move(o));
    else
      parent.list(parent.member).set(std::move(o));
  }

  void deliver_coordinates(CoordinatesReader&& reader) {
    ObjectFrame& parent = frames_.back().object;
    parent.coordinates_given = true;
    std::move(reader).finish(parent.polygon, parent.multi_polygon);
  }

  std::string_view bytes_;
  const OutlineLimits& limits_;
  const std::function<void()>& between_pieces_;
  std::vector<Frame> frames_;
  std::size_t open_ = 0;        // arrays and objects open
  bool dropping_ = false;       // within a member left out
  std::size_t drop_level_ = 0;  // containers open around that member
  bool skipping_ = false;       // within a container of no interest
  std::size_t skip_level_ = 0;  // containers open around it
  std::size_t numbers_ = 0;
  std::size_t events_ = 0;
  std::string error_;
  Outcome root_;
};

}  // namespace

OutlineReading read_geojson(std::string_view bytes, const OutlineLimits& limits,
                            const std::function<void()>& between_pieces) {
  GeoJsonEvents events(bytes, limits, between_pieces);
  Json::sax_parse(bytes.begin(), bytes.end(), &events);
  if (!events.error().empty())
    return {OutlineFormat::kGeoJson, {}, events.error()};
  Outcome walked = std::move(events).result();
  OutlineReading r;
  if (walked.positions > limits.max_points)
    r.error =
        walked.place_of(limits.max_points) + ": " + too_many_points(limits);
  else if (walked.failed())
    r.error = std::move(walked.fault);
  else if (walked.polygons.empty())
    r.error = "no Polygon or MultiPolygon in the file";
  else
    r.polygons = std::move(walked.polygons);
  return r;
}

}  // namespace tilegrab::outline_parts
