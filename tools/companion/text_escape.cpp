/*
 * Escapes text for XML and JSON in two passes: valid_utf8 first replaces malformed bytes, then
 * each function escapes the result byte by byte.
 */
#include "tools/companion/text_escape.h"

#include <cstdint>
#include <cstdio>

#include "tools/companion/tile_names.h"

namespace tilegrab {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// `text` with every byte that is no UTF-8 replaced.
std::string valid_utf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t length = utf8_sequence_length(text, i);
    if (length == 0) {
      out += kReplacement;
      // Moves on by one byte only, so a valid character right after a bad byte is kept.
      ++i;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace

std::string xml_text(const std::string& text) {
  std::string out;
  for (char c : valid_utf8(text)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // The cast matters where char is signed: bytes from 0x80 up would be negative and turn
        // into '?', breaking every multi-byte character.
        out += uint8_t(c) < 0x20 ? '?' : c;
    }
  }
  return out;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : valid_utf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (uint8_t(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(uint8_t(c)));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace tilegrab
