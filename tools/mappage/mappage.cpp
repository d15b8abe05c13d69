/*
 * Turns a maps directory into a page that shows its tiles. `run` sets the default options and
 * passes them with a table to the shared program code, for which make_page does the work. It
 * checks Leaflet, the asked area and the index before it creates folders, then reduces the tiles
 * and writes the page. One DirectoryTiles carries the tiles and their counts through these steps,
 * and the final summary is worked out from it.
 */
#include "tools/mappage/mappage.h"

#include <utility>

#include "build_settings.h"
#include "geo/index_line.h"
#include "geo/scale.h"
#include "tools/companion/files.h"
#include "tools/companion/maps_dir_program.h"
#include "tools/mappage/asked_area.h"
#include "tools/mappage/page_files.h"
#include "tools/mappage/page_tiles.h"
#include "tools/mappage/reduced_copies.h"
#include "tools/overview/asked_options.h"

namespace tilegrab {
namespace {

const char kProgram[] = "tilegrab-mappage";
const Program kCommandLine = {
    kProgram,
    "usage: tilegrab-mappage [--borders SOUTH,WEST,NORTH,EAST] "
    "[--track FILE.gpx]\n"
    "         [--polygon FILE] [--leaflet DIR] [--] MAPS_DIR\n",
    "Writes MAPS_DIR/maps.html, a map of the tiles that MAPS_DIR/maps.txt "
    "names,\nwith maps-page/ beside it; any browser opens it from the "
    "disk.\n",
    TILEGRAB_VERSION};

// Refuses only an empty value; whether the directory really holds Leaflet is left to has_leaflet
// in make_page.
bool set_leaflet(const std::string& value, MapPageOptions& options,
                 std::string& error) {
  if (value.empty()) {
    error = "--leaflet takes the directory that holds leaflet.js";
    return false;
  }
  options.leaflet_dir = value;
  return true;
}

const LongOptionRow<MapPageOptions> kLongOptions[] = {
    kBordersRow<MapPageOptions>,
    kTrackRow<MapPageOptions>,
    kPolygonRow<MapPageOptions>,
    {"--leaflet", "DIR",
     "copy Leaflet from DIR (default " TILEGRAB_DEFAULT_LEAFLET_DIR ")",
     set_leaflet},
};

// Only 1 takes the singular: "1 tile", but "0 tiles" and "2 tiles".
std::string count_of(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

struct Copies {
  int made = 0;
  int kept = 0;
};

// The reduced copy of every tile that is shown; a PNG that cannot be
// decoded is marked as unreadable, as its image would not show either.
Copies reduce_tiles(const std::string& maps_dir, DirectoryTiles& found,
                    std::ostream& err) {
  Copies copies;
  for (PageTile& tile : found.tiles) {
    // Tiles that already have a problem are passed over, so none is counted as unreadable twice.
    if (!tile.problem.empty()) continue;
    std::string error;
    switch (reduce_tile(maps_dir, tile.entry.name, error)) {
      case Reduced::kMade:
        ++copies.made;
        break;
      case Reduced::kKept:
        ++copies.kept;
        break;
      case Reduced::kFailed:
        err << kProgram << ": " << error << "\n";
        tile.problem = error;
        ++found.unreadable;
        // Goes on to the next tile of the outer loop, whereas `break` only leaves the switch; a
        // failed tile thus never gets a reduced name.
        continue;
    }
    tile.reduced = reduced_name(tile.entry.name);
  }
  return copies;
}

int make_page(const MapPageOptions& options, std::ostream& out,
              std::ostream& err) {
  std::string error;
  if (!has_leaflet(options.leaflet_dir, error)) {
    fail(kCommandLine, err,
         "cannot find Leaflet: " + error +
             "; install libjs-leaflet or name its directory with --leaflet");
    // Like a command-line mistake: the program cannot start its work.
    return 2;
  }
  AskedArea asked;
  asked.borders = options.borders;
  // An empty path means that the option was not given, and the reader is then not called.
  if (!options.track.empty() && !read_asked_track(options.track, asked, error))
    return fail(kCommandLine, err,
                error + "; --track needs a GPX file with points");
  if (!options.polygon.empty() &&
      !read_asked_polygons(options.polygon, asked, error))
    return fail(kCommandLine, err, error + "; nothing written");
  const std::string index_path = join_path(options.maps_dir, kIndexFileName);
  File index;
  if (open_regular(index_path, index, error) != Opened::kOk)
    return fail(kCommandLine, err,
                "cannot read the map index " + index_path + ": " + error +
                    "; name a maps directory that tilegrab wrote");
  DirectoryTiles found;
  read_tiles(index.get(), options.maps_dir, index_path, err, found);
  // A reader sees the end of a stdio stream and a read error alike. Without this check, an index
  // that broke off halfway could pass for a shorter one.
  if (std::ferror(index.get()))
    return fail(kCommandLine, err, "cannot read the map index " + index_path);
  if (found.tiles.empty())
    return fail(kCommandLine, err,
                "no line of " + index_path +
                    " places a tile; run tilegrab for the area first");
  if (found.skipped > 0)
    err << kProgram << ": " << count_of(found.skipped, "line", "lines")
        << " of " << index_path << " skipped\n";

  if (!make_page_folders(options.maps_dir, error))
    return fail(kCommandLine, err,
                error + "; check that the maps directory is writable");
  // Must come before the page data and the summary: it sets each tile's reduced name or problem
  // and raises found.unreadable. A tile that fails here does not stop the page.
  Copies copies = reduce_tiles(options.maps_dir, found, err);

  PageData data;
  data.maps_dir = options.maps_dir;
  data.tiles = found.tiles;
  // Points at the local above, so `data` must not outlive this call.
  data.asked = &asked;
  data.scales = kMapScales;
  data.reduction = kReduction;
  if (!write_page(options.maps_dir, options.leaflet_dir, options.maps_dir,
                  page_data_script(data), error))
    return fail(kCommandLine, err,
                error + "; check that the maps directory is writable");
  // Skipped lines are not subtracted here, yet the summary adds them to the unreadable ones. With
  // 10 tiles, 1 missing, 2 unreadable and 3 skipped lines, it says 7 tiles shown, 1 missing, 5
  // unreadable.
  const int shown =
      static_cast<int>(found.tiles.size()) - found.missing - found.unreadable;
  out << join_path(options.maps_dir, kPageName) << ": "
      << count_of(shown, "tile", "tiles") << " shown, " << found.missing
      << " missing, " << found.unreadable + found.skipped << " unreadable; "
      << copies.made << " reduced " << (copies.made == 1 ? "copy" : "copies")
      << " made, " << copies.kept << " kept; open it in a browser\n";
  return 0;
}

const MapsDirProgram<MapPageOptions> kMapsDirProgram = {
    kCommandLine, {}, kLongOptions, make_page, "out of memory"};

}  // namespace

int run(const std::vector<std::string>& args, const std::string& leaflet_dir,
        std::ostream& out, std::ostream& err) {
  MapPageOptions options;
  // Set before the arguments are parsed, so that --leaflet replaces the default.
  options.leaflet_dir = leaflet_dir;
  return run(kMapsDirProgram, args, std::move(options), out, err);
}

}  // namespace tilegrab
