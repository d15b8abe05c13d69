/*
 * Reads the map index line by line and decides whether each line places a tile and whether that
 * tile's PNG can be shown. A line has to parse and give a footprint; then its name is checked, and
 * only a fit name is opened in the maps directory. A line that fails the first two steps is
 * skipped, while a tile that fails later is kept with its reason in `problem`.
 */
#include "tools/mappage/page_tiles.h"

#include <optional>

#include "base/text_format.h"
#include "tools/companion/files.h"
#include "tools/companion/png_size.h"
#include "tools/companion/tile_names.h"

namespace tilegrab {
namespace {

const char kProgram[] = "tilegrab-mappage";
// Problems past this many are only counted.
constexpr int kMostNamed = 50;

// Why the name of `tile` cannot be opened in the maps directory, or ""
// when it can: the same names as tilegrab-calibrate and tilegrab-overview
// skip.
std::string name_problem(const std::string& name) {
  if (!is_plain_name(name))
    return "tile name '" + escaped_name(name) +
           "' leaves the maps directory; not shown";
  std::string unfit = unfit_name_reason(name);
  if (!unfit.empty()) unfit += "; not shown";
  return unfit;
}

// Why the PNG of `tile`, whose name is fit, cannot be shown, or "" when
// it can.
std::string png_problem(const std::string& maps_dir, PageTile& tile) {
  const std::string& name = tile.entry.name;
  File file;
  std::string error;
  Opened opened = open_regular(join_path(maps_dir, name), file, error);
  if (opened != Opened::kOk) {
    // A file that is there but cannot be opened leaves `missing` false, and so is counted as
    // unreadable.
    tile.missing = opened == Opened::kMissing;
    return tile.missing ? name + " is missing" : name + ": " + error;
  }
  int width = 0;
  int height = 0;
  // Only the size is read here, so damaged pixels go unnoticed at this step.
  if (!read_png_size(file.get(), width, height, error))
    return name + " " + error;
  if (width != tile.entry.width || height != tile.entry.height)
    return text_format("%s is %dx%d pixels, not the %dx%d that its line gives",
                       name.c_str(), width, height, tile.entry.width,
                       tile.entry.height);
  return "";
}

}  // namespace

void read_tiles(std::FILE* index, const std::string& maps_dir,
                const std::string& index_path, std::ostream& err,
                DirectoryTiles& found) {
  LineReader lines(index, UINT64_MAX);
  std::string line;
  bool too_long = false;
  int named = 0;
  for (int number = 1; lines.next(line, too_long); ++number) {
    PageTile tile;
    std::string reason;
    std::optional<GeoRect> ground;
    if (too_long)
      reason = text_format("longer than %zu characters", LineReader::kMaxLine);
    else if (parse_index_line(line, &tile.entry, &reason))
      ground = indexed_tile_footprint(tile.entry, &reason);
    if (!ground) {
      // `named` goes up even when nothing is printed: after 53 bad lines it is 53, and the end
      // reports 53 - 50 = 3 more.
      if (named++ < kMostNamed)
        err << kProgram << ": " << index_path << ":" << number << ": " << reason
            << "; line skipped\n";
      ++found.skipped;
      continue;
    }
    tile.ground = *ground;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    tile.line = line;
    tile.problem = name_problem(tile.entry.name);
    if (!tile.problem.empty()) {
      if (named++ < kMostNamed)
        err << kProgram << ": " << index_path << ":" << number << ": "
            << tile.problem << "\n";
    } else {
      // A problem with the PNG is kept in the tile and counted, but not told on `err` here.
      tile.problem = png_problem(maps_dir, tile);
    }
    // A tile counts once, as missing or as unreadable. One with an unfit name was not looked for,
    // so it goes to unreadable.
    if (!tile.problem.empty())
      ++(tile.missing ? found.missing : found.unreadable);
    found.tiles.push_back(std::move(tile));
  }
  if (named > kMostNamed)
    err << kProgram << ": " << named - kMostNamed
        << " more problems not named\n";
}

}  // namespace tilegrab
