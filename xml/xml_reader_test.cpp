#include "xml/xml_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace tilegrab {
namespace {

// What a reader was told: its elements and the length of its text.
class Recorder : public XmlContent {
 public:
  void start_element(XmlName name, const char* const* attributes) override {
    flush_text();
    events += "<" + std::string(name.local);
    for (const char* const* a = attributes; *a; a += 2)
      events += " " + std::string(a[0]) + "=" + std::to_string(strlen(a[1]));
    events += ">";
  }
  void end_element(XmlName name) override {
    flush_text();
    events += "</" + std::string(name.local) + ">";
  }
  void text(std::string_view piece) override { text_bytes_ += piece.size(); }

  void flush_text() {
    if (text_bytes_ > 0) events += "[" + std::to_string(text_bytes_) + "]";
    text_bytes_ = 0;
  }

  std::string events;

 private:
  std::size_t text_bytes_ = 0;
};

struct Read {
  std::string events;
  std::string error;
};

// Reads `bytes` fed in pieces of `piece` bytes (0: whole).
Read read(std::string_view bytes, std::size_t piece,
          const XmlFormat& format = {"GPX", "r", 64, true}) {
  Recorder recorder;
  XmlReader reader(recorder, format);
  if (piece == 0) piece = std::max<std::size_t>(bytes.size(), 1);
  for (std::size_t at = 0; at < bytes.size(); at += piece)
    reader.feed(bytes.substr(at, piece));
  reader.finish();
  recorder.flush_text();
  return {recorder.events, reader.error()};
}

const std::size_t kMax = kMaxMarkupBytes;
const std::string kTooLong = "a tag, comment or other markup longer than 1 MiB";

// A comment `size` bytes long, "<!--" and "-->" included.
std::string comment(std::size_t size) {
  return "<!--" + std::string(size - 7, 'c') + "-->";
}

// Markup up to its bound reads; one byte more is refused, on the line it
// starts on, whole or unfinished, whatever the pieces the file came in.
TEST(XmlReader, MarkupLongerThanItsBoundIsRefused) {
  const std::string value_over(kMax, 'v');  // the tag around it is longer
  struct Case {
    const char* name;
    std::string text;
    std::string events;
    std::string error;
  };
  const Case cases[] = {
      {"a comment as long as allowed", "<r>\n" + comment(kMax) + "</r>", "[1]",
       ""},
      {"a comment one byte longer", "<r>\n\n" + comment(kMax + 1) + "</r>",
       "[2]", "line 3: " + kTooLong},
      {"a comment never ended", "<r>\n<!--" + std::string(2 * kMax, 'c'), "[1]",
       "line 2: " + kTooLong},
      {"a comment before the root", comment(kMax + 1) + "<r/>", "",
       "line 1: " + kTooLong},
      {"a long attribute value", "<r>\n<p a=\"" + value_over + "\"/></r>",
       "[1]", "line 2: " + kTooLong},
      {"a tag as long as allowed",
       "<r><p a=\"" + std::string(kMax - 9, 'v') + "\"/></r>",
       "<p a=" + std::to_string(kMax - 9) + "></p>", ""},
      {"a processing instruction",
       "<r><?pi " + std::string(kMax, 'i') + "?></r>", "",
       "line 1: " + kTooLong},
      {"a reference", "<r>&" + std::string(kMax, 'e') + ";</r>", "",
       "line 1: " + kTooLong},
      // Expat finds a fault within the bound first, whole or in pieces;
      // a fault beyond the bound it is never given.
      {"a fault within the bound",
       "<r><!--" + std::string(kMax / 2, 'c') + "--" + std::string(kMax, 'c') +
           "-->",
       "", "line 1: not readable as XML: not well-formed (invalid token)"},
      {"a fault beyond the bound",
       "<r><!--" + std::string(kMax, 'c') + "--" + std::string(9, 'c') + "-->",
       "", "line 1: " + kTooLong},
      // Text is handed on as it comes, and holds any length.
      {"long text", "<r>" + std::string(3 * kMax, 't') + "</r>",
       "[" + std::to_string(3 * kMax) + "]", ""},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {0, 1, 5, 4096, 1 << 20, 3 << 20}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " +
                   std::to_string(piece));
      Read r = read(c.text, piece);
      EXPECT_EQ(r.error, c.error);
      EXPECT_EQ(r.events, c.events);
    }
  }
}

// Another root, elements too deep and what no GPX or KML file needs are
// refused in the format's words.
TEST(XmlReader, RefusesInTheFormatsWords) {
  struct Case {
    const char* format;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"GPX", "<!DOCTYPE r>\n<r/>",
       "line 1: a DOCTYPE declaration, which GPX files do not have"},
      {"KML", "\n<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
       "line 2: a DOCTYPE declaration, which KML files do not have"},
      {"KML", "<?xml version=\"1.0\"?>\n<x:kml xmlns:x=\"u\"/>",
       "line 2: the root element is <kml>, not <r>: not a KML file"},
      {"GPX", "<r><a><b><c/></b></a></r>",
       "line 1: elements nested more than 3 deep"},
      {"GPX", "<r><a><b/></a></r>", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(read(c.text, 0, {c.format, "r", 3}).error, c.error) << c.text;
}

// After the root, expat names a word cut at the end of a piece junk, and
// the same word whole followed by a character cut short a partial
// character; a format that reads in pieces names both junk.
TEST(XmlReader, JunkAfterTheRootNamedAlikeWherePiecesMatter) {
  const std::string text = "<r/>" + std::string(20, 'o') + "\xd4";
  const std::string junk =
      "line 1: not readable as XML: junk after document "
      "element";
  for (std::size_t piece : {0, 1, 3, 10, 24})
    EXPECT_EQ(read(text, piece).error, junk) << piece;
  EXPECT_EQ(read(text, 0, {"KML", "r", 64}).error,
            "line 1: not readable as XML: partial character");
}

// A handler that stops the reading has the last word.
TEST(XmlReader, TheFirstMessageStands) {
  class Stopper : public XmlContent {
   public:
    XmlReader* reader = nullptr;
    int starts = 0;
    void start_element(XmlName, const char* const*) override {
      if (++starts == 2) reader->fail("the second element", 7);
    }
    void end_element(XmlName) override {}
  };
  Stopper stopper;
  XmlReader reader(stopper, {"GPX", "r", 64});
  stopper.reader = &reader;
  reader.feed("<r><a/><b/><c/><d");
  reader.finish();
  reader.fail("later");
  EXPECT_EQ(reader.error(), "line 7: the second element");
  EXPECT_EQ(stopper.starts, 2);
}

}  // namespace
}  // namespace tilegrab
