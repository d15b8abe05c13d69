/*
 * Compares the XML and JSON escapes with exact expected bytes, for markup, control characters and
 * malformed UTF-8.
 */
#include "tools/companion/text_escape.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

TEST(XmlText, EscapesMarkupAndDropsWhatXmlCannotHold) {
  // The overlong pair C0 AF gives two replacements, one for each byte, and a lead byte cut off at
  // the end gives one.
  const std::pair<std::string, std::string> cases[] = {
      {"m198-47.0000-8.0000", "m198-47.0000-8.0000"},
      {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
      {"tab\there", "tab?here"},
      {"Zürich", "Zürich"},
      {"bad\xFF byte", "bad\xEF\xBF\xBD byte"},
      {"cut \xC3", "cut \xEF\xBF\xBD"},
      {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(xml_text(in), out) << in;
}

TEST(JsonString, QuotesAndEscapes) {
  // ED A0 80 would decode to the surrogate U+D800, so its three bytes are replaced one by one.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s", "\"q\\\"b\\\\s\""},
      {"line\nfeed", "\"line\\u000afeed\""},
      {"Zürich", "\"Zürich\""},
      {"bad\xFE", "\"bad\xEF\xBF\xBD\""},
      {"surrogate \xED\xA0\x80",
       "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(json_string(in), out) << in;
}

}  // namespace
}  // namespace tilegrab
