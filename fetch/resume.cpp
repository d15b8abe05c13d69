/*
 * Turns the map index's text into a set of lines, against which a tile's own line is compared as a
 * whole. Reading goes through the maps directory held open, and a failure there prints a message
 * and ends the run before any lines are built.
 */
#include "fetch/resume.h"

#include "base/run_end.h"
#include "base/text_format.h"
#include "geo/index_line.h"

namespace tilegrab {

std::string without_line_end(std::string line) {
  // The line feed must go first, since the carriage return stands before it.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

Resume::Resume(std::string_view index_text) {
  while (!index_text.empty()) {
    std::size_t end = index_text.find('\n');
    std::string_view line = index_text.substr(0, end);
    lines_.insert(without_line_end(std::string(line)));
    // The last line may lack its end. Going on would add 1 to npos, which wraps to 0, and the loop
    // would never finish.
    if (end == std::string_view::npos) break;
    index_text.remove_prefix(end + 1);
  }
}

Resume Resume::read(const std::string& maps_dir, OpenDirectory& maps,
                    Console& console, std::size_t limit) {
  std::string path = maps_dir + kIndexFileName;
  // One byte beyond the limit is enough to tell a file that is too large from one that just fits.
  std::optional<std::string> text = maps.read_prefix(kIndexFileName, limit + 1);
  if (!text) {
    console.print_error("tilegrab: can't read " + path +
                        " to resume from it; check its permissions.\n");
    end_run(ExitStatus::kMapIndexUnusable);
  }
  if (text->size() > limit) {
    console.print_error(text_format(
        "tilegrab: can't resume from %s: it is larger than %zu MiB.\n",
        path.c_str(), limit >> 20));
    end_run(ExitStatus::kMapIndexUnusable);
  }
  return Resume(*text);
}

bool Resume::indexed(const std::string& line) const {
  return lines_.count(line) != 0;
}

bool Resume::skips(const std::string& line, bool png_in_place) {
  if (!png_in_place || !indexed(line)) return false;
  ++skipped_;
  return true;
}

}  // namespace tilegrab
