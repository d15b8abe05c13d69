/*
 * Writes an index entry as a line of text and reads such a line back. Reading checks the keyword
 * first, then cuts five fields off the right end, so that what remains is the name, and only then
 * turns the fields into numbers. The caller's entry is assigned once every check has passed.
 */
#include "geo/index_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/text_format.h"

namespace tilegrab {
namespace {

// The keyword every index line starts with, a blank after it: "FRITZ",
// in capitals as it stands, since the programs that read the index look
// for it so.
constexpr std::string_view kKeyword = "FRITZ";

// Cuts the last blank-separated field off `rest`.
bool take_last_field(std::string_view* rest, std::string_view* field) {
  // Two blanks in a row, or one at the end, give an empty field, which counts as a failure.
  size_t blank = rest->rfind(' ');
  if (blank == std::string_view::npos) return false;
  *field = rest->substr(blank + 1);
  *rest = rest->substr(0, blank);
  return !field->empty();
}

template <typename Number>
bool read_number(std::string_view text, Number* value) {
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and stops at the first character it cannot use, so "900x" fails on
  // stop == end, and a number too large for its type on the error.
  auto [stop, error] = std::from_chars(text.data(), end, *value);
  return error == std::errc() && stop == end;
}

bool fail(std::string* reason, std::string text) {
  *reason = std::move(text);
  return false;
}

}  // namespace

std::string format_index_line(const IndexEntry& entry) {
  return std::string(kKeyword) + " " + entry.name +
         text_format(" %i %i %i %s %s\r\n", entry.scale, entry.width,
                     entry.height, fixed_decimals(entry.lat, 6).c_str(),
                     fixed_decimals(entry.lon, 6).c_str());
}

bool parse_index_line(std::string_view line, IndexEntry* entry,
                      std::string* reason) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return fail(reason, "empty line");
  // substr throws when its start lies past the end, hence the min for short lines.
  std::string_view rest = line.substr(std::min(line.size(), kKeyword.size()));
  if (!line.starts_with(kKeyword) || !(rest.empty() || rest[0] == ' '))
    return fail(reason, "does not start with FRITZ");
  rest.remove_prefix(std::min<size_t>(rest.size(), 1));

  // Right to left: longitude, latitude, height, width, scale.
  std::string_view fields[5];
  // From "my tile.png 300000 900 900 47 8" the cuts leave "my tile.png" as the name.
  for (int i = 4; i >= 0; --i) {
    if (!take_last_field(&rest, &fields[i]))
      return fail(reason, "fewer than six fields after FRITZ");
  }
  if (rest.empty()) return fail(reason, "no tile name");

  IndexEntry parsed;
  parsed.name = std::string(rest);
  if (!read_number(fields[0], &parsed.scale) || parsed.scale <= 0)
    return fail(reason, "scale is not a positive whole number");
  if (!read_number(fields[1], &parsed.width) ||
      !read_number(fields[2], &parsed.height))
    return fail(reason, "image size is not two whole numbers");
  // from_chars also reads "inf" and "nan" as doubles, so finiteness needs its own test.
  if (!read_number(fields[3], &parsed.lat) || !std::isfinite(parsed.lat))
    return fail(reason, "latitude is not a finite number");
  if (!read_number(fields[4], &parsed.lon) || !std::isfinite(parsed.lon))
    return fail(reason, "longitude is not a finite number");
  *entry = std::move(parsed);
  return true;
}

}  // namespace tilegrab
