// A resumed run: the tiles whose index line, as this run would write it,
// is already in the map index.  Those whose PNG is in place too are left
// alone; the others are fetched again, but their line is not written a
// second time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

#include "base/console.h"
#include "base/files.h"
#include "base/open_directory.h"

namespace tilegrab {

// Far more than the index of the largest run holds (70 bytes a line).
inline constexpr std::size_t kIndexReadLimit = std::size_t{64} << 20;

class Resume {
 public:
  // The lines of the map index's text, each without its line end (CR LF or
  // LF).
  explicit Resume(std::string_view index_text);

  // Reads the map index in `maps`, the maps directory held open, which
  // messages name `maps_dir`; the run has opened the index, so it exists.
  // One that cannot be read, or holds more than `limit` bytes (a device,
  // say), ends the run with ExitStatus::kMapIndexUnusable, as one that
  // cannot be opened does.
  static Resume read(const std::string& maps_dir, OpenDirectory& maps,
                     Console& console, std::size_t limit = kIndexReadLimit);

  // True when `line` (without its line end) is in the map index.
  bool indexed(const std::string& line) const;
  // True when the tile is left alone: its line is in the index and its PNG
  // in place.  Counts it.
  bool skips(const std::string& line, bool png_in_place);
  // How many tiles skips() left alone.
  int skipped() const { return skipped_; }

 private:
  std::unordered_set<std::string> lines_;
  int skipped_ = 0;
};

// The index line without its line end, as Resume compares it.
std::string without_line_end(std::string line);

}  // namespace tilegrab
