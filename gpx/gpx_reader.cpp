#include "gpx/gpx_reader.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <memory>
#include <system_error>
#include <utility>

#include "base/message_text.h"

namespace tilegrab {

namespace {

// Expat names an element of a namespace "URI|local"; a local name holds no
// '|', so the last one splits the two.
constexpr char kNamespaceSeparator = '|';
// Expat takes its input in pieces whose length fits an int.
constexpr std::size_t kPiece = std::size_t{1} << 24;
// Expat tells the encoding of a file without a declaration from its first
// bytes, from as many as the first piece holds: "\xc0\x00" whole is
// UTF-16, but "\xc0" alone is taken for UTF-8.  The file's first bytes are
// held back until there are this many (or the file ends), so that the
// guess, and so the reading, does not hang on where the file was cut.
constexpr std::size_t kEncodingBytes = 4;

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

// Expat and what the handlers found so far.
class GpxStream::Parser {
 public:
  explicit Parser(const GpxLimits& limits)
      : limits_(limits),
        parser_(XML_ParserCreateNS(nullptr, kNamespaceSeparator)) {
    if (!parser_) {
      error_ = "out of memory while reading the file";
      return;
    }
    XML_Parser parser = parser_.get();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetStartDoctypeDeclHandler(parser, on_doctype);
    XML_SetEntityDeclHandler(parser, on_entity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  }

  void feed(std::string_view piece) {
    fed_ += piece.size();
    if (too_large()) {
      // Nothing read so far counts any more.
      parser_.reset();
      std::vector<GpxPoint>().swap(points_);
      return;
    }
    if (fed_ < kEncodingBytes) {
      head_.append(piece);
      return;
    }
    if (!head_.empty()) {
      std::size_t missing = kEncodingBytes - head_.size();
      head_.append(piece.substr(0, missing));
      piece.remove_prefix(missing);
      parse_all(std::exchange(head_, {}));
    }
    parse_all(piece);
  }

  bool too_large() const { return fed_ > limits_.max_bytes; }

  GpxReading finish() {
    if (fed_ == 0) return {{}, "the file is empty"};
    if (too_large())
      return {{},
              "the file is larger than " + byte_count_text(limits_.max_bytes)};
    if (!head_.empty()) parse_all(std::exchange(head_, {}));
    if (error_.empty()) parse(nullptr, 0, true);
    if (!error_.empty()) return {{}, error_};
    if (points_.empty())
      return {{}, "no track, route or way point in the file"};
    return {std::move(points_), {}};
  }

 private:
  struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
  };

  void parse_all(std::string_view piece) {
    while (error_.empty() && !piece.empty()) {
      std::size_t length = std::min(piece.size(), kPiece);
      parse(piece.data(), length, false);
      piece.remove_prefix(length);
    }
  }

  void parse(const char* data, std::size_t length, bool last) {
    if (XML_Parse(parser_.get(), data, static_cast<int>(length), last) ==
        XML_STATUS_OK)
      return;
    // A handler that stopped the parser has said why.
    if (error_.empty()) {
      fail(std::string("not readable as XML: ") +
           XML_ErrorString(error_code()));
    }
  }

  // After the root element expat names a word that ends the piece it was
  // given "junk after document element", but the same word followed by a
  // character no word holds an "invalid token": which one it says would
  // hang on where the file was cut into pieces.  Past the root's end only
  // blanks, comments and processing instructions may stand, so either is
  // junk.
  XML_Error error_code() const {
    XML_Error code = XML_GetErrorCode(parser_.get());
    if (root_ended_ && code == XML_ERROR_INVALID_TOKEN)
      return XML_ERROR_JUNK_AFTER_DOC_ELEMENT;
    return code;
  }

  static void on_start(void* self, const XML_Char* name,
                       const XML_Char** attributes) {
    static_cast<Parser*>(self)->start(split(name), attributes);
  }
  static void on_end(void* self, const XML_Char*) {
    static_cast<Parser*>(self)->end();
  }
  static void on_doctype(void* self, const XML_Char*, const XML_Char*,
                         const XML_Char*, int) {
    static_cast<Parser*>(self)->fail(
        "a DOCTYPE declaration, which GPX files do not have");
  }
  static void on_entity(void* self, const XML_Char*, int, const XML_Char*, int,
                        const XML_Char*, const XML_Char*, const XML_Char*,
                        const XML_Char*) {
    static_cast<Parser*>(self)->fail(
        "an entity declaration, which GPX files do not have");
  }

  // Stops the parser with the message; the first message stands.
  void fail(const std::string& what) {
    if (!error_.empty()) return;
    error_ = "line " +
             std::to_string(static_cast<unsigned long long>(
                 XML_GetCurrentLineNumber(parser_.get()))) +
             ": " + what;
    XML_StopParser(parser_.get(), XML_FALSE);
  }

  void start(Name name, const XML_Char** attributes) {
    ++depth_;
    // A stopped parser may still report an element it had begun.
    if (!error_.empty()) return;
    if (depth_ > limits_.max_depth) {
      fail("elements nested more than " + std::to_string(limits_.max_depth) +
           " deep");
      return;
    }
    if (depth_ == 1) {
      if (name.local != "gpx") {
        fail("the root element is <" + message_excerpt(name.local) +
             ">, not <gpx>: not a GPX file");
      }
      gpx_namespace_ = name.space;
      return;
    }
    // What other schemas add to a file is theirs, whatever its names.
    if (extensions_depth_ > 0 || name.space != gpx_namespace_) return;
    if (name.local == "extensions") {
      extensions_depth_ = depth_;
    } else if (name.local == "trkpt" || name.local == "rtept" ||
               name.local == "wpt") {
      add_point(name.local, attributes);
    }
  }

  void end() {
    if (depth_ == extensions_depth_) extensions_depth_ = 0;
    --depth_;
    if (depth_ == 0) root_ended_ = true;
  }

  void add_point(std::string_view element, const XML_Char** attributes) {
    if (points_.size() >= limits_.max_points) {
      fail("more than " + std::to_string(limits_.max_points) + " points");
      return;
    }
    GpxPoint point{};
    if (read_attribute(element, attributes, "lat", 90, point.lat) &&
        read_attribute(element, attributes, "lon", 180, point.lon)) {
      points_.push_back(point);
    }
  }

  bool read_attribute(std::string_view element, const XML_Char** attributes,
                      std::string_view key, double limit, double& value) {
    const std::string what = "<" + std::string(element) + "> ";
    for (const XML_Char** a = attributes; *a; a += 2) {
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
  std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
  std::size_t fed_ = 0;  // bytes of the file so far
  std::string head_;     // the first bytes, until expat may have them
  std::vector<GpxPoint> points_;
  std::string error_;
  std::string gpx_namespace_;
  int depth_ = 0;
  int extensions_depth_ = 0;  // depth of the open <extensions>, 0 if none
  bool root_ended_ = false;   // the root element's end tag was read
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

}  // namespace tilegrab
