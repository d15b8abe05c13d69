// Names as they go into the text of an XML or a JSON document: the
// calibration files, and the map page's HTML and data.
#pragma once

#include <string>

namespace tilegrab {

// For XML text and attribute values: & < > " ' as entities, and control
// characters, which XML 1.0 cannot hold, as '?'.
std::string xml_text(const std::string& text);

// A JSON string with its quotes.  Bytes that are no UTF-8 become U+FFFD,
// so that the document stays valid JSON.
std::string json_string(const std::string& text);

}  // namespace tilegrab
