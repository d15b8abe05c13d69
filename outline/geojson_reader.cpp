// The GeoJSON side of read_outline, with nlohmann-json: the file is parsed
// into a tree that keeps only the members GeoJSON geometry lives in, and
// the tree is then walked for its polygons.
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "base/message_text.h"
#include "outline/outline_parts.h"

namespace tilegrab::outline_parts {

namespace {

using Json = nlohmann::json;

// Numbers a position may hold: longitude, latitude and an altitude.
constexpr std::size_t kNumbersPerPosition = 3;
// At most this much of the parser's own words goes into a message.
constexpr std::size_t kParserWords = 120;

// Ends the parse from inside the parser's callback.
struct Refusal {
  std::string why;
};

// The members a geometry is found through; every other member (the
// properties above all, which can be as large as the geometry) is left
// out of the tree as it is parsed.
bool geometry_member(const std::string& key) {
  return key == "type" || key == "coordinates" || key == "geometry" ||
         key == "geometries" || key == "features";
}

// Watches the parse: refuses nesting beyond the limit and more numbers
// than the limit's points can hold, and keeps only geometry members.
class ParseWatch {
 public:
  explicit ParseWatch(const OutlineLimits& limits) : limits_(limits) {}

  bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    // Members left out report their parts, but not their ends.
    if (dropped_depth_ >= 0 &&
        ((event == Event::key && depth <= dropped_depth_) ||
         ((event == Event::object_end || event == Event::array_end) &&
          depth < dropped_depth_)))
      dropped_depth_ = -1;
    bool dropped = dropped_depth_ >= 0;
    switch (event) {
      case Event::object_start:
      case Event::array_start:
        if (depth >= limits_.max_depth)
          throw Refusal{"arrays and objects nested more than " +
                        std::to_string(limits_.max_depth) + " deep"};
        return true;
      case Event::key:
        if (dropped) return false;
        if (geometry_member(parsed.get_ref<const std::string&>())) return true;
        dropped_depth_ = depth;
        return false;
      case Event::value:
        if (!dropped && parsed.is_number() &&
            ++numbers_ > limits_.max_points * kNumbersPerPosition)
          throw Refusal{too_many_points(limits_)};
        return true;
      default:
        return true;
    }
  }

 private:
  const OutlineLimits& limits_;
  std::size_t numbers_ = 0;
  int dropped_depth_ = -1;  // depth of the member being left out, or -1
};

std::string line_of(std::string_view bytes, std::size_t offset) {
  offset = std::min(offset, bytes.size());
  std::size_t lines = 1;
  for (std::size_t i = 0; i < offset; ++i) lines += bytes[i] == '\n';
  return "line " + std::to_string(lines);
}

// The parser's words without its own prefix ("[json.exception...] parse
// error at line 1, column 2: " or "[json.exception...] "): the line comes
// first in our messages.
std::string parser_words(const Json::exception& error) {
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

std::string where(const std::string& path) {
  return path.empty() ? "the top-level object" : path;
}

// Walks the parsed tree for its polygons; the first fault ends the walk.
class Walk {
 public:
  explicit Walk(const OutlineLimits& limits) : limits_(limits) {}

  OutlineReading result() && {
    OutlineReading r;
    r.format = OutlineFormat::kGeoJson;
    if (!error_.empty()) {
      r.error = std::move(error_);
    } else if (polygons_.empty()) {
      r.error = "no Polygon or MultiPolygon in the file";
    } else {
      r.polygons = std::move(polygons_);
    }
    return r;
  }

  // A GeoJSON object: a geometry, a Feature or a FeatureCollection.
  void object(const Json& value, const std::string& path) {
    if (!error_.empty()) return;
    if (!value.is_object()) return fail(path, "not a GeoJSON object");
    auto type = value.find("type");
    if (type == value.end() || !type->is_string())
      return fail(path, "no \"type\" member naming a GeoJSON type");
    const std::string& name = type->get_ref<const std::string&>();
    if (name == "FeatureCollection") {
      each(value, "features", path,
           [&](const Json& item, const std::string& at) { object(item, at); });
    } else if (name == "Feature") {
      auto geometry = value.find("geometry");
      // A feature without a place has a null geometry.
      if (geometry == value.end())
        return fail(path, "a Feature without a \"geometry\" member");
      if (!geometry->is_null())
        object(*geometry, member_path(path, "geometry"));
    } else if (name == "GeometryCollection") {
      each(value, "geometries", path,
           [&](const Json& item, const std::string& at) { object(item, at); });
    } else if (name == "Polygon") {
      polygon(member(value, "coordinates", path),
              member_path(path, "coordinates"));
    } else if (name == "MultiPolygon") {
      each(
          value, "coordinates", path,
          [&](const Json& item, const std::string& at) { polygon(&item, at); });
    } else if (name != "Point" && name != "MultiPoint" &&
               name != "LineString" && name != "MultiLineString") {
      fail(path,
           "\"type\": \"" + message_excerpt(name) + "\" is no GeoJSON type");
    }
  }

 private:
  void fail(const std::string& path, const std::string& what) {
    if (error_.empty()) error_ = where(path) + ": " + what;
  }

  const Json* member(const Json& object, const char* key,
                     const std::string& path) {
    auto found = object.find(key);
    if (found != object.end()) return &*found;
    fail(path, std::string("no \"") + key + "\" member");
    return nullptr;
  }

  // Calls visit(item, its path) for each item of the array object[key].
  template <class Visit>
  void each(const Json& object, const char* key, const std::string& path,
            Visit visit) {
    const Json* array = member(object, key, path);
    if (array == nullptr) return;
    std::string at = member_path(path, key);
    if (!array->is_array()) return fail(at, "not an array");
    for (std::size_t i = 0; i < array->size() && error_.empty(); ++i)
      visit((*array)[i], at + "[" + std::to_string(i) + "]");
  }

  // The coordinates of a Polygon: an array of rings.
  void polygon(const Json* rings, const std::string& path) {
    if (rings == nullptr || !error_.empty()) return;
    if (!rings->is_array() || rings->empty())
      return fail(path, "a polygon is an array of one ring or more");
    OutlinePolygon p;
    for (std::size_t i = 0; i < rings->size() && error_.empty(); ++i)
      p.rings.push_back(
          ring((*rings)[i], path + "[" + std::to_string(i) + "]"));
    if (error_.empty()) polygons_.push_back(std::move(p));
  }

  OutlineRing ring(const Json& positions, const std::string& path) {
    OutlineRing r;
    if (!positions.is_array()) {
      fail(path, "a ring is an array of positions");
      return r;
    }
    for (std::size_t i = 0; i < positions.size() && error_.empty(); ++i)
      position(positions[i], path + "[" + std::to_string(i) + "]", r);
    if (!error_.empty()) return r;
    std::string fault = close_ring(r);
    if (!fault.empty()) fail(path, fault);
    return r;
  }

  void position(const Json& value, const std::string& path, OutlineRing& r) {
    if (!value.is_array() || value.size() < 2 || value.size() > 3 ||
        !value[0].is_number() || !value[1].is_number() ||
        (value.size() == 3 && !value[2].is_number()))
      return fail(path,
                  "a position is [longitude, latitude] or [longitude, "
                  "latitude, altitude], not " +
                      message_excerpt(value.dump()));
    if (points_ >= limits_.max_points)
      return fail(path, too_many_points(limits_));
    double lon = value[0].get<double>();
    double lat = value[1].get<double>();
    std::string fault =
        position_fault(lon, lat, value[0].dump(), value[1].dump());
    if (!fault.empty()) return fail(path, fault);
    ++points_;
    r.push_back({lat, lon});
  }

  const OutlineLimits& limits_;
  std::vector<OutlinePolygon> polygons_;
  std::size_t points_ = 0;
  std::string error_;
};

}  // namespace

OutlineReading read_geojson(std::string_view bytes,
                            const OutlineLimits& limits) {
  Json tree;
  try {
    ParseWatch watch(limits);
    tree = Json::parse(bytes.begin(), bytes.end(), std::ref(watch));
  } catch (const Refusal& refusal) {
    return {OutlineFormat::kGeoJson, {}, refusal.why};
  } catch (const Json::parse_error& error) {
    return {OutlineFormat::kGeoJson,
            {},
            line_of(bytes, error.byte > 0 ? error.byte - 1 : 0) +
                ": not readable as JSON: " + parser_words(error)};
  } catch (const Json::exception& error) {
    // A number too large for a double, which the parser reports without
    // its place.
    return {OutlineFormat::kGeoJson,
            {},
            "not readable as JSON: " + parser_words(error)};
  }
  Walk walk(limits);
  walk.object(tree, "");
  return std::move(walk).result();
}

}  // namespace tilegrab::outline_parts
