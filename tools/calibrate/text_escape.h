// Names as they go into the text of an XML or a JSON document.

#ifndef TILEGRAB_TOOLS_CALIBRATE_TEXT_ESCAPE_H_
#define TILEGRAB_TOOLS_CALIBRATE_TEXT_ESCAPE_H_

#include <string>

namespace calibrate {

// For XML text and attribute values: & < > " ' as entities, and control
// characters, which XML 1.0 cannot hold, as '?'.
std::string xml_text(const std::string& text);

// A JSON string with its quotes.  Bytes that are no UTF-8 become U+FFFD,
// so that the document stays valid JSON.
std::string json_string(const std::string& text);

}  // namespace calibrate

#endif  // TILEGRAB_TOOLS_CALIBRATE_TEXT_ESCAPE_H_
