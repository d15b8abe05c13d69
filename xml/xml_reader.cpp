#include "xml/xml_reader.h"

#include <expat.h>

#include <algorithm>
#include <utility>

#include "base/message_text.h"

namespace tilegrab {

namespace {

// Expat names an element of a namespace "URI|local"; a local name holds no
// '|', so the last one splits the two.
constexpr char kNamespaceSeparator = '|';
// Expat tells the encoding of a file without a declaration from its first
// bytes, from as many as the first piece holds: "\xc0\x00" whole is
// UTF-16, but "\xc0" alone is taken for UTF-8.  The file's first bytes are
// held back until there are this many (or the file ends), so that the
// guess, and so the reading, does not hang on where the file was cut.
constexpr std::size_t kEncodingBytes = 4;

XmlName split(const XML_Char* name) {
  std::string_view full(name);
  std::size_t bar = full.rfind(kNamespaceSeparator);
  if (bar == std::string_view::npos) return {{}, full};
  return {full.substr(0, bar), full.substr(bar + 1)};
}

std::string too_long_markup() {
  return "a tag, comment or other markup longer than " +
         byte_count_text(kMaxMarkupBytes);
}

}  // namespace

void XmlContent::text(std::string_view) {}

// Expat itself and the handlers it calls.
class XmlReader::Expat {
 public:
  explicit Expat(XmlReader& reader)
      : parser_(XML_ParserCreateNS(nullptr, kNamespaceSeparator)) {
    XML_Parser parser = parser_.get();
    if (!parser) return;
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, on_start, on_end);
    XML_SetCharacterDataHandler(parser, on_text);
    XML_SetCommentHandler(parser, on_comment);
    XML_SetProcessingInstructionHandler(parser, on_instruction);
    // Everything else but text: blanks outside the root, the declaration.
    XML_SetDefaultHandlerExpand(parser, on_other);
    XML_SetStartDoctypeDeclHandler(parser, on_doctype);
    XML_SetEntityDeclHandler(parser, on_entity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  }

  XML_Parser get() const { return parser_.get(); }

 private:
  struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
  };

  static XmlReader& reader(void* self) {
    return *static_cast<XmlReader*>(self);
  }

  static void on_start(void* self, const XML_Char* name,
                       const XML_Char** attributes) {
    reader(self).start(split(name), attributes);
  }
  static void on_end(void* self, const XML_Char* name) {
    XmlReader& r = reader(self);
    if (--r.depth_ == 0) r.root_ended_ = true;
    r.check_markup(
        static_cast<std::size_t>(XML_GetCurrentByteCount(r.expat_->get())));
    if (r.failed() || r.depth_ == 0) return;
    r.content_.end_element(split(name));
  }
  static void on_text(void* self, const XML_Char* text, int length) {
    XmlReader& r = reader(self);
    if (!r.failed()) r.content_.text({text, static_cast<std::size_t>(length)});
  }
  static void on_comment(void* self, const XML_Char*) { on_markup(self); }
  static void on_instruction(void* self, const XML_Char*, const XML_Char*) {
    on_markup(self);
  }
  static void on_other(void* self, const XML_Char*, int) { on_markup(self); }
  static void on_markup(void* self) {
    XmlReader& r = reader(self);
    r.check_markup(
        static_cast<std::size_t>(XML_GetCurrentByteCount(r.expat_->get())));
  }
  static void on_doctype(void* self, const XML_Char*, const XML_Char*,
                         const XML_Char*, int) {
    XmlReader& r = reader(self);
    r.fail(std::string("a DOCTYPE declaration, which ") + r.format_.name +
           " files do not have");
  }
  static void on_entity(void* self, const XML_Char*, int, const XML_Char*, int,
                        const XML_Char*, const XML_Char*, const XML_Char*,
                        const XML_Char*) {
    XmlReader& r = reader(self);
    r.fail(std::string("an entity declaration, which ") + r.format_.name +
           " files do not have");
  }

  std::unique_ptr<XML_ParserStruct, ParserFree> parser_;
};

XmlReader::XmlReader(XmlContent& content, const XmlFormat& format)
    : content_(content),
      format_(format),
      expat_(std::make_unique<Expat>(*this)) {
  if (!expat_->get()) error_ = "out of memory while reading the file";
}

XmlReader::~XmlReader() = default;

void XmlReader::feed(std::string_view piece) {
  if (!expat_ || failed()) return;
  if (given_ + head_.size() + piece.size() < kEncodingBytes) {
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

void XmlReader::finish() {
  if (!expat_) return;
  if (!head_.empty()) parse_all(std::exchange(head_, {}));
  if (!failed()) parse(nullptr, 0, true);
}

void XmlReader::release() { expat_.reset(); }

unsigned long long XmlReader::line() const {
  return XML_GetCurrentLineNumber(expat_->get());
}

void XmlReader::fail(const std::string& what, unsigned long long line) {
  if (failed() || !expat_) return;
  if (line == 0) line = this->line();
  error_ = "line " + std::to_string(line) + ": " + what;
  XML_StopParser(expat_->get(), XML_FALSE);
}

// How much of `available` bytes expat is given next: never more than a
// piece of markup may hold, and while it holds some back, no more than
// takes that to the first byte beyond the bound.  So markup too long is
// seen to be so, whole or unfinished, when expat has that byte, however
// the file came in.
std::size_t XmlReader::next_call(std::size_t available) const {
  std::size_t most = kMaxMarkupBytes;
  if (holds_markup_) most = unfinished_ + kMaxMarkupBytes + 1 - given_;
  return std::min(available, most);
}

void XmlReader::parse_all(std::string_view piece) {
  while (!failed() && !piece.empty()) {
    std::size_t length = next_call(piece.size());
    // Expat puts off scanning what it holds back until enough more has
    // come; the piece that reaches the bound is scanned at once, so that
    // a fault in what came before is found, as whole, before the bound.
    bool to_bound =
        holds_markup_ && given_ + length == unfinished_ + kMaxMarkupBytes + 1;
    if (to_bound) XML_SetReparseDeferralEnabled(expat_->get(), XML_FALSE);
    parse(piece.data(), length, false);
    if (to_bound) XML_SetReparseDeferralEnabled(expat_->get(), XML_TRUE);
    piece.remove_prefix(length);
  }
}

void XmlReader::parse(const char* data, std::size_t length, bool last) {
  given_ += length;
  if (XML_Parse(expat_->get(), data, static_cast<int>(length), last) ==
      XML_STATUS_OK) {
    if (last || failed()) return;
    // Expat stands at the start of what it holds back.  It may not say
    // where that is after putting the scan off (it has moved its
    // buffer), and then it stands where it stood.
    XML_Index at = XML_GetCurrentByteIndex(expat_->get());
    if (at >= 0) {
      unfinished_ = static_cast<std::size_t>(at);
      holds_markup_ = unfinished_ < given_;
    }
    if (holds_markup_) check_markup(given_ - unfinished_);
    return;
  }
  // A handler that stopped the parser has said why.
  if (failed()) return;
  XML_Error code = XML_GetErrorCode(expat_->get());
  // After the root has closed, expat names a word it could not finish by
  // where the file or a piece happened to end it ("invalid token",
  // "partial character", "unclosed token"): each is junk after the root.
  if (format_.junk_after_root_alike && root_ended_ &&
      (code == XML_ERROR_INVALID_TOKEN || code == XML_ERROR_PARTIAL_CHAR ||
       code == XML_ERROR_UNCLOSED_TOKEN))
    code = XML_ERROR_JUNK_AFTER_DOC_ELEMENT;
  fail(std::string("not readable as XML: ") + XML_ErrorString(code));
}

void XmlReader::start(XmlName name, const char* const* attributes) {
  ++depth_;
  check_markup(
      static_cast<std::size_t>(XML_GetCurrentByteCount(expat_->get())));
  // A stopped parser may still report an element it had begun.
  if (failed()) return;
  if (depth_ > format_.max_depth) {
    fail("elements nested more than " + std::to_string(format_.max_depth) +
         " deep");
    return;
  }
  if (depth_ > 1) {
    content_.start_element(name, attributes);
    return;
  }
  if (name.local != format_.root) {
    fail("the root element is <" + message_excerpt(name.local) + ">, not <" +
         format_.root + ">: not a " + format_.name + " file");
  }
  root_space_ = name.space;
}

void XmlReader::check_markup(std::size_t bytes) {
  if (bytes > kMaxMarkupBytes) fail(too_long_markup());
}

}  // namespace tilegrab
