/*
 * Decodes names one UTF-8 sequence at a time to judge and quote them. unfit_name_reason and
 * escaped_name both step with utf8_length and is_control, so what one refuses the other shows as
 * \xHH.
 */
#include "tools/companion/tile_names.h"

#include <cstdint>
#include <cstdio>

namespace tilegrab {
namespace {

// C0, DEL and C1 (U+0080 to U+009F, C2 80 to C2 9F in UTF-8).
bool is_control(std::string_view name, size_t i, size_t length) {
  const uint8_t lead = uint8_t(name[i]);
  if (length == 1) return lead < 0x20 || lead == 0x7F;
  // Reading the second byte is in range because length comes from utf8_length, which has checked
  // the whole sequence.
  return length == 2 && lead == 0xC2 && uint8_t(name[i + 1]) < 0xA0;
}

std::string hex_byte(char c) {
  char text[5];
  std::snprintf(text, sizeof text, "\\x%02X", unsigned(uint8_t(c)));
  return text;
}

}  // namespace

// The caller must keep i below name.size(), as the lead byte is read unchecked.
size_t utf8_length(std::string_view name, size_t i) {
  const auto byte = [name](size_t k) { return uint8_t(name[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t low = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    low = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = 0x10000;
  } else {
    return 0;
  }
  if (i + length > name.size()) return 0;
  // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. E2 82 AC
  // gives 0x2, then 0x82, then 0x20AC.
  uint32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return length;
}

std::string unfit_name_reason(std::string_view name) {
  bool control = false;
  bool not_utf8 = false;
  for (size_t i = 0; i < name.size();) {
    const size_t length = utf8_length(name, i);
    if (length == 0) {
      // The scan goes on, since a control character further along takes precedence in the message.
      not_utf8 = true;
      ++i;
      continue;
    }
    control = control || is_control(name, i, length);
    i += length;
  }
  if (!control && !not_utf8) return "";
  return "tile name '" + escaped_name(name) + "' " +
         (control ? "holds a control character" : "is not UTF-8");
}

std::string escaped_name(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    const size_t length = utf8_length(name, i);
    if (length == 0 || is_control(name, i, length)) {
      // Each byte of a C1 character too: \xC2\x85.
      for (size_t k = 0; k < (length == 0 ? 1 : length); ++k)
        out += hex_byte(name[i + k]);
      i += length == 0 ? 1 : length;
      continue;
    }
    // Doubled so that a backslash in the name cannot be taken for the start of an escape.
    if (name[i] == '\\')
      out += "\\\\";
    else
      out.append(name, i, length);
    i += length;
  }
  return out;
}

}  // namespace tilegrab
