/*
 * Reads the map index of a maps directory and writes calibration files for the tiles whose PNG
 * matches its index line. Control starts in run, which hands a table of options and a callback to
 * the shared program code; calibrate_directory then reads the whole index before it writes
 * anything. Tiles pass from read_tiles through Found into write_all, which picks outputs by the
 * bits of options.formats. A Problems object is shared by reading and writing: it prints each
 * complaint as it occurs and remembers that there was one, which decides between exit status 0 and
 * 1.
 */
#include "tools/calibrate/calibrate.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <set>

#include "base/text_format.h"
#include "build_settings.h"
#include "geo/index_line.h"
#include "tools/calibrate/calibrated_tile.h"
#include "tools/calibrate/geojson.h"
#include "tools/calibrate/kml.h"
#include "tools/calibrate/kmz.h"
#include "tools/calibrate/ozi_map.h"
#include "tools/calibrate/png_image.h"
#include "tools/calibrate/world_file.h"
#include "tools/companion/command_line.h"
#include "tools/companion/files.h"
#include "tools/companion/maps_dir_program.h"
#include "tools/companion/part_files.h"
#include "tools/companion/png_size.h"

namespace tilegrab {
namespace {

const char kProgram[] = "tilegrab-calibrate";
const Program kCommandLine = {
    kProgram,
    "usage: tilegrab-calibrate [--format LIST] [-o DIR] [--] MAPS_DIR\n",
    "Writes calibration files for the tiles that MAPS_DIR/maps.txt lists.\n",
    TILEGRAB_VERSION};
const char kKmlName[] = "maps.kml";
const char kGeojsonName[] = "maps.geojson";

// ---- The command line: one row per option.

struct FormatName {
  const char* name;
  Format format;
};
// set_formats looks words up here, but its error text and the help of --format spell the names out
// again, so a new row needs both changed as well.
constexpr FormatName kFormatNames[] = {
    {"map", kMap}, {"world", kWorld},     {"kml", kKml},
    {"kmz", kKmz}, {"geojson", kGeojson},
};

// Splits the value at its commas and gathers one bit per word. The options are assigned only after
// the last word was accepted, so a refused list leaves them as they were. An empty word matches no
// row: "map,,kml", "map," and an empty value are all refused.
bool set_formats(const std::string& value, Options& options,
                 std::string& error) {
  unsigned formats = 0;
  size_t start = 0;
  while (true) {
    const size_t comma = value.find(',', start);
    // For the last word comma is npos, and npos - start is still longer than what remains, so
    // substr takes everything to the end.
    const std::string word = value.substr(start, comma - start);
    unsigned found = 0;
    for (const FormatName& f : kFormatNames)
      if (word == f.name) found = f.format;
    if (found == 0) {
      error =
          "--format takes formats from map, world, kml, kmz and geojson "
          "separated by commas, not '" +
          value + "'";
      return false;
    }
    // A format named twice sets the same bit again, so "map,map" equals "map".
    formats |= found;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  options.formats = formats;
  return true;
}

bool set_output_dir(const std::string& value, Options& options,
                    std::string& error) {
  if (value.empty()) {
    error = "-o takes the directory to write the files in";
    return false;
  }
  options.output_dir = value;
  return true;
}

const LongOptionRow<Options> kLongOptions[] = {
    {"--format", "LIST",
     "the formats, separated by commas: map, world, kml, kmz, geojson "
     "(default map,world,kml)",
     set_formats},
};
const LetterOptionRow<Options> kOptions[] = {
    {'o', true, "DIR  write the files into DIR instead of MAPS_DIR",
     set_output_dir},
};

// ---- Problems: one line each on standard error.

class Problems {
 public:
  Problems(std::ostream& err, std::string index_path)
      : err_(err), index_path_(std::move(index_path)) {}

  void at_line(int line, const std::string& what) {
    err_ << kProgram << ": " << index_path_ << ":" << line << ": " << what
         << "; tile skipped\n";
    any_ = true;
  }
  void other(const std::string& what) {
    err_ << kProgram << ": " << what << "\n";
    any_ = true;
  }
  // A line that reports no problem.
  void note(const std::string& what) {
    // Leaves any_ alone, unlike the two methods above, so a run that only removed old files still
    // ends with status 0.
    err_ << kProgram << ": " << what << "\n";
  }
  bool any() const { return any_; }

 private:
  std::ostream& err_;
  std::string index_path_;
  bool any_ = false;
};

// ---- Reading the index: the tiles whose PNG is in place.

// Whether the tile's PNG is there at the size the line gives; else
// `reason`.
bool image_in_place(const std::string& maps_dir, const CalibratedTile& tile,
                    std::string& reason) {
  const std::string path = join_path(maps_dir, tile.image);
  File file;
  std::string error;
  // A missing file gets its own wording; for the other failures the reason carries the text that
  // open_regular left in error.
  Opened opened = open_regular(path, file, error);
  if (opened == Opened::kMissing) {
    reason = path + " is missing";
    return false;
  }
  if (opened != Opened::kOk) {
    reason = path + ": " + error;
    return false;
  }
  int width = 0;
  int height = 0;
  if (!read_png_size(file.get(), width, height, error)) {
    reason = path + " " + error;
    return false;
  }
  if (width != tile.width || height != tile.height) {
    reason = text_format(
        "%s is %dx%d pixels, not the %dx%d "
        "that the line gives",
        path.c_str(), width, height, tile.width, tile.height);
    return false;
  }
  return true;
}

// What read_tiles gathered. skipped counts refused lines, not repeated ones, and bytes is what the
// reader consumed, which lets the caller tell an empty index from one without a usable line.
struct Found {
  std::vector<CalibratedTile> tiles;
  int skipped = 0;
  uint64_t bytes = 0;
};

// Each tile once, at its first line: a rerun of tilegrab without
// --resume writes a tile's line again.
void read_tiles(std::FILE* index, const std::string& maps_dir,
                Problems& problems, Found& found) {
  LineReader lines(index, UINT64_MAX);
  std::set<std::string> seen;
  std::string line;
  bool too_long = false;
  for (int number = 1; lines.next(line, too_long); ++number) {
    std::string reason;
    IndexEntry entry;
    CalibratedTile tile;
    // The three checks run in order and stop at the first that fails, so reason holds the words of
    // that one. An overlong line is not parsed at all.
    if (too_long)
      reason = text_format("longer than %zu characters", LineReader::kMaxLine);
    else if (parse_index_line(line, &entry, &reason) &&
             calibrated_tile(entry, tile, reason) &&
             image_in_place(maps_dir, tile, reason)) {
      if (seen.insert(tile.image).second)
        found.tiles.push_back(std::move(tile));
      continue;
    }
    ++found.skipped;
    problems.at_line(number, reason);
  }
  found.bytes = lines.consumed();
}

// ---- Writing.

class Writer {
 public:
  // Keeps a pointer to problems, which must outlive the writer; calibrate_directory declares it
  // first for that reason of lifetime.
  Writer(std::string dir, Problems& problems)
      : dir_(std::move(dir)), problems_(&problems) {}

  // Writes `name` in the output directory through `write`; false when
  // it could not.
  bool file(const std::string& name,
            const std::function<bool(std::FILE*, std::string*)>& write) {
    const std::string path = join_path(dir_, name);
    std::string error;
    if (write_file(path, write, error)) {
      ++written_;
      return true;
    }
    problems_->other("cannot write " + path + ": " + error +
                     "; check that the directory is writable");
    return false;
  }

  // Removes `name` from the output directory when a regular file stands
  // there (a link or anything else is left alone); false when none was
  // removed.
  bool remove_file(const std::string& name) {
    const std::string path = path_of(name);
    struct stat st;
    // lstat looks at the name itself, so a link to a regular file fails S_ISREG here, where stat
    // would follow it and let the link be removed.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::unlink(path.c_str()) != 0) {
      problems_->other("cannot remove " + path + ": " + std::strerror(errno) +
                       "; remove it by hand");
      return false;
    }
    return true;
  }

  // Drops the result of file, which has already reported a failure; the caller goes on with the
  // next file.
  void text(const std::string& name, const std::string& contents) {
    file(name, [&contents](std::FILE* f, std::string* error) {
      if (std::fwrite(contents.data(), 1, contents.size(), f) ==
          contents.size())
        return true;
      *error = std::strerror(errno);
      return false;
    });
  }

  int written() const { return written_; }
  std::string path_of(const std::string& name) const {
    return join_path(dir_, name);
  }

 private:
  std::string dir_;
  Problems* problems_;
  int written_ = 0;
};

// The archives of an earlier run that needed another number of them:
// beside the new ones, a device would show their maps as well.  Only the
// names this program writes, and only regular files: maps.kmz beside
// several, maps-1.kmz, maps-2.kmz, ... beyond the new ones, up to the
// first that is not there.
void remove_other_archives(size_t count, Problems& problems, Writer& writer) {
  // Tells whether a file went away, which is what keeps the loop below running. A failed unlink
  // therefore ends it just as a missing name does.
  auto remove = [&](const std::string& name) {
    if (!writer.remove_file(name)) return false;
    problems.note("removed " + writer.path_of(name) +
                  ", an archive of an earlier run");
    return true;
  };
  // With a single archive this name is the one just written, so it must stay.
  if (count > 1) remove(kmz_name(0, 1));
  // The second argument, k + 2, is above 1 from the start, so the name asked for is one among
  // several. After 3 new archives the first candidate is index 3, past the new indices 0 to 2;
  // after a single one the search starts at index 0.
  for (size_t k = count > 1 ? count : 0; remove(kmz_name(k, k + 2)); ++k) {
  }
}

void write_kmz_archives(const std::vector<CalibratedTile>& tiles,
                        const std::string& maps_dir, Problems& problems,
                        Writer& writer) {
  std::vector<std::vector<size_t>> archives = share_out(tiles);
  for (size_t a = 0; a < archives.size(); ++a) {
    // Pointers into tiles, so that vector must stay unchanged while the archive is written.
    std::vector<const CalibratedTile*> members;
    for (size_t i : archives[a]) members.push_back(&tiles[i]);
    auto skipped = [&problems](const CalibratedTile& tile,
                               const std::string& reason) {
      // Counts as a problem: a tile left out makes the run end with status 1 even when its archive
      // gets written.
      problems.other(reason + "; " + tile.image + " left out of the KMZ");
    };
    // A failed archive ends the work before old ones are removed, so archives of an earlier run
    // are deleted only once the new set is complete.
    if (!writer.file(kmz_name(a, archives.size()),
                     [&](std::FILE* f, std::string* error) {
                       return write_kmz(f, members, maps_dir, skipped, *error);
                     }))
      return;
  }
  remove_other_archives(archives.size(), problems, writer);
}

// Files per tile come first, then those that cover all tiles. With map, world and kml chosen, two
// tiles give 2 * 3 + 1 = 7 files, since world writes both a .pgw and a .prj.
void write_all(const Options& options, const std::vector<CalibratedTile>& tiles,
               Problems& problems, Writer& writer) {
  for (const CalibratedTile& tile : tiles) {
    if (options.formats & kMap) writer.text(tile.stem + ".map", ozi_map(tile));
    if (options.formats & kWorld) {
      writer.text(tile.stem + ".pgw", world_file(tile));
      writer.text(tile.stem + ".prj", kWgs84Prj);
    }
  }
  if (options.formats & kKml) {
    std::vector<Overlay> overlays;
    overlays.reserve(tiles.size());
    for (const CalibratedTile& tile : tiles)
      overlays.push_back({tile.stem, tile.image, tile.scale, tile.ground});
    writer.text(kKmlName, kml_document("maps", overlays, INT32_MAX));
  }
  if (options.formats & kGeojson) writer.text(kGeojsonName, geojson(tiles));
  if (options.formats & kKmz)
    write_kmz_archives(tiles, options.maps_dir, problems, writer);
}

// Whether this program writes files of `name`: a tile's .map, .pgw and
// .prj, maps.kml, maps.geojson and the archives.
bool is_own_name(std::string_view name) {
  // The name must be longer than the suffix: "t.pgw" is taken, a bare ".pgw" is not.
  for (std::string_view suffix : {".map", ".pgw", ".prj"})
    if (name.size() > suffix.size() && name.ends_with(suffix)) return true;
  return name == kKmlName || name == kGeojsonName ||
         (name.starts_with("maps") && name.ends_with(".kmz"));
}

// What a run killed while it wrote left: its parts of files, unfinished.
void remove_killed_runs_parts(const std::string& dir, Problems& problems) {
  remove_leftover_parts(dir, is_own_name, [&problems](const std::string& path) {
    problems.note("removed " + path +
                  ", left unfinished by a run that was killed");
  });
}

std::string count_of(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int calibrate_directory(const Options& options, std::ostream& out,
                        std::ostream& err) {
  const std::string index_path = join_path(options.maps_dir, kIndexFileName);
  const std::string output_dir =
      options.output_dir.empty() ? options.maps_dir : options.output_dir;
  File index;
  std::string error;
  if (open_regular(index_path, index, error) != Opened::kOk)
    return fail(kCommandLine, err,
                "cannot read the map index " + index_path + ": " + error +
                    "; name a maps directory that tilegrab wrote");
  // The reason taken at once: building the message may change errno.
  struct stat st {};
  const int stat_error = ::stat(output_dir.c_str(), &st) == 0 ? 0 : errno;
  if (stat_error != 0 || !S_ISDIR(st.st_mode))
    return fail(kCommandLine, err,
                "cannot write into " + output_dir + ": " +
                    (stat_error == 0 ? std::string("not a directory")
                                     : std::strerror(stat_error)) +
                    "; name a directory that exists");

  Problems problems(err, index_path);
  Found found;
  read_tiles(index.get(), options.maps_dir, problems, found);
  // Asked before the byte count: a read that failed at once also leaves bytes at 0 and would
  // otherwise be reported as an empty index.
  if (std::ferror(index.get()))
    return fail(kCommandLine, err, "cannot read the map index " + index_path);
  if (found.bytes == 0)
    return fail(kCommandLine, err,
                "the map index " + index_path +
                    " is empty; run tilegrab for the area first");
  if (found.tiles.empty())
    return fail(
        kCommandLine, err,
        "no line of " + index_path + " names a tile in place; nothing written");

  // Comes after every refusal above, so a run that is turned down removes nothing from the
  // directory.
  remove_killed_runs_parts(output_dir, problems);
  Writer writer(output_dir, problems);
  write_all(options, found.tiles, problems, writer);
  // The skipped figure counts index lines only, and files counts writes that succeeded, so a
  // failed write shows up as a smaller number here besides its own message.
  out << output_dir << ": " << count_of(found.tiles.size(), "tile", "tiles")
      << " calibrated, " << found.skipped << " skipped; "
      << count_of(size_t(writer.written()), "file", "files") << " written\n";
  return problems.any() ? 1 : 0;
}

const MapsDirProgram<Options> kMapsDirProgram = {
    kCommandLine, kOptions, kLongOptions, calibrate_directory, "out of memory"};

}  // namespace

int parse_command_line(const std::vector<std::string>& args, Options& options,
                       std::ostream& out, std::ostream& err) {
  // Calls the overload that takes the program table first, not itself; run below does the same.
  return parse_command_line(kMapsDirProgram, args, options, out, err);
}

int run(const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err) {
  return run(kMapsDirProgram, args, out, err);
}

}  // namespace tilegrab
