// Reading an XML file with expat, for the readers of formats built on it
// (GPX, KML): the parser set up once, fed whole or piece by piece alike,
// and refusing what no such file needs and a hostile one would use: any
// DOCTYPE or entity declaration (nothing outside the bytes is ever
// loaded), and markup (a tag with its attribute values, a comment, a
// processing instruction, a reference) longer than kMaxMarkupBytes, which
// expat scans again from its start as more of it comes.  Text between
// tags is not bounded: expat hands it on as it comes.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tilegrab {

// The most one piece of markup may hold.
inline constexpr std::size_t kMaxMarkupBytes = std::size_t{1} << 20;

// An element's name: its namespace URI (empty for none) and its local name.
struct XmlName {
  std::string_view space;
  std::string_view local;
};

// What a format's reader does with the document below its root element
// (the root's name and the depth of elements XmlReader checks itself).  A
// handler may stop the reading with XmlReader::fail.
class XmlContent {
 public:
  virtual ~XmlContent() = default;
  // `attributes` holds names and values in turn, ended by a null.
  virtual void start_element(XmlName name, const char* const* attributes) = 0;
  virtual void end_element(XmlName name) = 0;
  // Character data, in pieces of any length.
  virtual void text(std::string_view piece);
};

struct XmlFormat {
  // The format's name in messages: "a DOCTYPE declaration, which GPX files
  // do not have".
  const char* name;
  // The root element's local name: "gpx".
  const char* root;
  // Elements open at once, the root included.
  int max_depth;
  // Name "junk after document element" also what expat calls an invalid
  // token, a partial character or an unclosed token after the root
  // element: which of them it
  // says hangs on where the file was cut into pieces, and past the root's
  // end only blanks, comments and processing instructions may stand.
  bool junk_after_root_alike = false;
};

class XmlReader {
 public:
  XmlReader(XmlContent& content, const XmlFormat& format);
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // The next piece of the file, of any length; ignored once it failed.
  void feed(std::string_view piece);
  // The end of the file.  Called once.
  void finish();

  // Stops the reading with "line N: " and `what`, N the line of what is
  // being read unless `line` names another; the first message stands.
  void fail(const std::string& what, unsigned long long line = 0);
  // The line of what is being read.
  unsigned long long line() const;
  // How deep the element being read lies, the root at 1.
  int depth() const { return depth_; }
  // The root element's namespace URI, empty for none.
  const std::string& root_space() const { return root_space_; }

  bool failed() const { return !error_.empty(); }
  // The one line that says what is wrong, or empty.
  const std::string& error() const { return error_; }

  // Lets go of expat and what it holds; the reading stands as it is.
  void release();

 private:
  class Expat;
  void parse_all(std::string_view piece);
  void parse(const char* data, std::size_t length, bool last);
  std::size_t next_call(std::size_t available) const;
  void check_markup(std::size_t bytes);
  void start(XmlName name, const char* const* attributes);

  XmlContent& content_;
  const XmlFormat format_;
  std::unique_ptr<Expat> expat_;
  std::string error_;
  std::string head_;       // the first bytes, until expat may have them
  std::size_t given_ = 0;  // bytes given to expat so far
  // Where what expat holds back starts, and whether it holds any: not yet
  // scanned, or markup not yet ended.
  std::size_t unfinished_ = 0;
  bool holds_markup_ = false;
  int depth_ = 0;
  std::string root_space_;
  bool root_ended_ = false;
};

}  // namespace tilegrab
