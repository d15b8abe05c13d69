#include "gpx/gpx_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>
#include <system_error>
#include <utility>

#include "base/message_text.h"
#include "xml/xml_reader.h"

namespace tilegrab {

namespace {

// A file is read in pieces of this size, each handed to the reader and let
// go: memory holds the points, not the file.
constexpr std::size_t kFilePiece = std::size_t{64} << 10;

bool xml_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

enum class Number { kRead, kNotANumber, kOutOfRange };

// A decimal number as XML Schema writes one (blanks around it and a
// leading '+' allowed; an exponent too), within [low, high].  Read the
// same way in every locale.
Number read_coordinate(std::string_view text, double low, double high,
                       double& value) {
  while (!text.empty() && xml_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && xml_blank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
      return Number::kNotANumber;
  }
  const char* end = text.data() + text.size();
  auto [rest, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc::result_out_of_range) return Number::kOutOfRange;
  if (ec != std::errc{} || rest != end || std::isnan(value))
    return Number::kNotANumber;
  if (!(value >= low && value <= high)) return Number::kOutOfRange;
  return Number::kRead;
}

}  // namespace

// What the handlers found so far, and the XML reader they are fed by.
class GpxStream::Parser : public XmlContent {
 public:
  explicit Parser(const GpxLimits& limits)
      : limits_(limits), xml_(*this, {"GPX", "gpx", limits.max_depth, true}) {}

  void feed(std::string_view piece) {
    fed_ += piece.size();
    if (too_large()) {
      // Nothing read so far counts any more.
      xml_.release();
      std::vector<GeoPoint>().swap(points_);
      return;
    }
    xml_.feed(piece);
  }

  bool too_large() const { return fed_ > limits_.max_bytes; }

  GpxReading finish() {
    if (fed_ == 0) return {{}, "the file is empty"};
    if (too_large())
      return {{},
              "the file is larger than " + byte_count_text(limits_.max_bytes)};
    xml_.finish();
    if (xml_.failed()) return {{}, xml_.error()};
    if (points_.empty())
      return {{}, "no track, route or way point in the file"};
    return {std::move(points_), {}};
  }

 private:
  void fail(const std::string& what) { xml_.fail(what); }

  void start_element(XmlName name, const char* const* attributes) override {
    // What other schemas add to a file is theirs, whatever its names.
    if (extensions_depth_ > 0 || name.space != xml_.root_space()) return;
    if (name.local == "extensions") {
      extensions_depth_ = xml_.depth();
    } else if (name.local == "trkpt" || name.local == "rtept" ||
               name.local == "wpt") {
      add_point(name.local, attributes);
    }
  }

  void end_element(XmlName) override {
    if (xml_.depth() + 1 == extensions_depth_) extensions_depth_ = 0;
  }

  void add_point(std::string_view element, const char* const* attributes) {
    if (points_.size() >= limits_.max_points) {
      fail("more than " + std::to_string(limits_.max_points) + " points");
      return;
    }
    GeoPoint point{};
    if (read_attribute(element, attributes, "lat", 90, point.lat) &&
        read_attribute(element, attributes, "lon", 180, point.lon)) {
      points_.push_back(point);
    }
  }

  bool read_attribute(std::string_view element, const char* const* attributes,
                      std::string_view key, double limit, double& value) {
    const std::string what = "<" + std::string(element) + "> ";
    for (const char* const* a = attributes; *a; a += 2) {
      if (key != a[0]) continue;
      switch (read_coordinate(a[1], -limit, limit, value)) {
        case Number::kRead:
          return true;
        case Number::kNotANumber:
          fail(what + std::string(key) + "=\"" + message_excerpt(a[1]) +
               "\" is not a number");
          return false;
        case Number::kOutOfRange:
          fail(what + std::string(key) + "=\"" + message_excerpt(a[1]) +
               "\" lies outside -" + std::to_string(static_cast<int>(limit)) +
               " to " + std::to_string(static_cast<int>(limit)));
          return false;
      }
    }
    fail(what + "has no " + std::string(key) + " attribute");
    return false;
  }

  const GpxLimits limits_;
  XmlReader xml_;
  std::size_t fed_ = 0;  // bytes of the file so far
  std::vector<GeoPoint> points_;
  int extensions_depth_ = 0;  // depth of the open <extensions>, 0 if none
};

GpxStream::GpxStream(const GpxLimits& limits)
    : parser_(std::make_unique<Parser>(limits)) {}

GpxStream::~GpxStream() = default;

void GpxStream::feed(std::string_view piece) { parser_->feed(piece); }

GpxReading GpxStream::finish() { return parser_->finish(); }

GpxReading read_gpx(std::string_view bytes, const GpxLimits& limits) {
  GpxStream stream(limits);
  stream.feed(bytes);
  return stream.finish();
}

std::optional<GpxReading> read_gpx_file(const ReadPiece& read,
                                        const GpxLimits& limits) {
  GpxStream gpx(limits);
  std::vector<char> piece(kFilePiece);
  std::size_t left = limits.max_bytes + 1;
  while (left > 0) {
    std::ptrdiff_t n = read(piece.data(), std::min(piece.size(), left));
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    gpx.feed({piece.data(), static_cast<std::size_t>(n)});
    left -= static_cast<std::size_t>(n);
  }
  return gpx.finish();
}

}  // namespace tilegrab
