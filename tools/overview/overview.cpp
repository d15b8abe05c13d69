#include "tools/overview/overview.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>

#include "base/text_format.h"
#include "build_settings.h"
#include "geo/footprint.h"
#include "geo/index_line.h"
#include "tools/companion/command_line.h"
#include "tools/companion/files.h"
#include "tools/companion/maps_dir_program.h"
#include "tools/companion/reduced_copy.h"
#include "tools/companion/tile_names.h"
#include "tools/overview/asked_options.h"
#include "tools/overview/frame.h"
#include "tools/overview/graticule.h"
#include "tools/overview/margins.h"
#include "tools/overview/outline.h"
#include "tools/overview/png_writer.h"
#include "tools/overview/raster.h"
#include "tools/overview/reducer.h"
#include "tools/overview/scale_passes.h"

namespace tilegrab {
namespace {

const char kProgram[] = "tilegrab-overview";
const Program kCommandLine = {
    kProgram,
    "usage: tilegrab-overview [-o FILE.png] [-w WIDTH]\n"
    "         [--borders SOUTH,WEST,NORTH,EAST] [--track FILE.gpx] "
    "[--polygon FILE] [--] "
    "MAPS_DIR\n",
    "Draws one picture of the map tiles that MAPS_DIR/maps.txt names.\n",
    TILEGRAB_VERSION};
const char kDefaultOutput[] = "overview.png";

constexpr Rgb kBackground{224, 224, 224};
constexpr Rgb kOutlineColour{48, 48, 48};
constexpr Rgb kMissingColour{230, 0, 0};
// The area asked for: a colour that no map and no mark uses.
constexpr Rgb kAskedColour{200, 0, 200};
// The polygons of --polygon.
constexpr Rgb kPolygonColour{0, 80, 255};

// Problems past this many are only counted.
constexpr int kMostNamed = 50;

// ---- The command line: one row per option.

bool set_output(const std::string& value, Options& options,
                std::string& error) {
  if (value.empty()) {
    error = "-o takes the name of the picture to write";
    return false;
  }
  options.output = value;
  return true;
}

bool set_width(const std::string& value, Options& options, std::string& error) {
  int width = 0;
  const char* end = value.data() + value.size();
  auto [stop, code] = std::from_chars(value.data(), end, width);
  if (code != std::errc() || stop != end || width < kMinWidth ||
      width > kMaxWidth) {
    error =
        text_format("-w takes a whole number of pixels from %d to %d, not '",
                    kMinWidth, kMaxWidth) +
        value + "'";
    return false;
  }
  options.width = width;
  return true;
}

const LetterOptionRow<Options> kOptions[] = {
    {'o', true,
     "FILE.png  write the picture there (default MAPS_DIR/overview.png)",
     set_output},
    {'w', true,
     "WIDTH  at most this many pixels wide and high (16 to 8192, default 1600)",
     set_width},
};

const LongOptionRow<Options> kLongOptions[] = {
    kBordersRow<Options>, kTrackRow<Options>, kPolygonRow<Options>};

// ---- Problems with the maps directory's contents.

class Reporter {
 public:
  Reporter(std::ostream& err, std::string index_path)
      : err_(err), index_path_(std::move(index_path)) {}

  // One problem with line `line` of the map index.
  void at_line(int line, const std::string& what) {
    if (named_ == kMostNamed) {
      ++unnamed_;
      return;
    }
    ++named_;
    err_ << kProgram << ": " << index_path_ << ":" << line << ": " << what
         << "\n";
  }

  void finish() {
    if (unnamed_ > 0)
      err_ << kProgram << ": " << unnamed_ << " more problems not named\n";
  }

 private:
  std::ostream& err_;
  std::string index_path_;
  int named_ = 0;
  int unnamed_ = 0;
};

// The tile an index line gives and the ground it covers; nullopt, with
// `reason` set, for a line that places no tile.
std::optional<GeoRect> place_line(const std::string& line, IndexEntry& entry,
                                  std::string& reason) {
  if (!parse_index_line(line, &entry, &reason)) return std::nullopt;
  return indexed_tile_footprint(entry, &reason);
}

// Reads the index from where it stands, not beyond `limit` bytes:
// calls placed(number, entry, box) for each line that places a tile on
// the ground and refused(number, reason) for each other line.  Returns
// the bytes read.
template <typename Placed, typename Refused>
uint64_t read_index(std::FILE* index, uint64_t limit, Placed placed,
                    Refused refused) {
  LineReader lines(index, limit);
  std::string line;
  bool too_long = false;
  for (int number = 1; lines.next(line, too_long); ++number) {
    if (too_long) {
      refused(number,
              text_format("longer than %zu characters", LineReader::kMaxLine));
      continue;
    }
    IndexEntry entry;
    std::string reason;
    std::optional<GeoRect> box = place_line(line, entry, reason);
    if (box)
      placed(number, entry, *box);
    else
      refused(number, reason);
  }
  return lines.consumed();
}

// ---- The first reading: what the index holds and how far it reaches.

struct Survey {
  uint64_t bytes = 0;  // the second reading stops here
  int placed = 0;
  int skipped = 0;
  GeoRect extent;
  ScalePasses scales;
};

void survey(std::FILE* index, Reporter& reporter, Survey& result) {
  auto placed = [&result](int, const IndexEntry& entry, const GeoRect& box) {
    result.scales.add(entry.scale);
    if (result.placed++ == 0)
      result.extent = box;
    else
      include(result.extent, box);
  };
  auto refused = [&result, &reporter](int number, const std::string& reason) {
    ++result.skipped;
    reporter.at_line(number, reason + "; line skipped");
  };
  result.bytes = read_index(index, UINT64_MAX, placed, refused);
}

// ---- The second reading: the tiles drawn one at a time.

enum Mark : uint8_t { kNoMark, kOutline, kMissing };
using Marks = Raster<uint8_t>;

struct Counts {
  int drawn = 0;
  int missing = 0;
  int unreadable = 0;
};

// Hands a tile's rows on only when the PNG has the size its index line
// gives: the header is read before the pixels, so a PNG of another size
// (one far larger, named by many lines) costs no more than its header.
class SizeHeld : public RowSink {
 public:
  SizeHeld(const IndexEntry& entry, RowSink& sink)
      : width_(entry.width), height_(entry.height), sink_(sink) {}

  bool begin(int width, int height, std::string& error) override {
    if (width != width_ || height != height_) {
      error = text_format("%dx%d pixels, not the %dx%d that the line gives",
                          width, height, width_, height_);
      return false;
    }
    return sink_.begin(width, height, error);
  }
  void row(const uint8_t* rgba) override { sink_.row(rgba); }

 private:
  int width_;
  int height_;
  RowSink& sink_;
};

// Draws the fresh reduced copy that tilegrab-mappage made of the tile
// whose PNG `png` has open, where the copy is no smaller than `place`:
// reading it costs a 64th of the PNG.  False when there is none to use.
// The copy is held to its line's size reduced; being fresh, it was made
// of this very PNG, whose size its line gave then.
bool draw_reduced_copy(const std::string& maps_dir, const IndexEntry& entry,
                       std::FILE* png, const PixelRect& place, Canvas& canvas) {
  IndexEntry reduced = entry;
  reduced.width = reduced_side(entry.width);
  reduced.height = reduced_side(entry.height);
  if (place.width() > reduced.width || place.height() > reduced.height)
    return false;
  std::string path = join_path(maps_dir, reduced_name(entry.name));
  File copy;
  std::string error;
  if (!is_fresh_copy(png, path) ||
      open_regular(path, copy, error) != Opened::kOk)
    return false;
  TileReducer reducer(canvas, place);
  SizeHeld sized(reduced, reducer);
  // A copy that fails halfway is drawn over by its PNG.
  return read_png(copy.get(), sized, error);
}

// Draws the tile of `entry` into `place`; false, with `reason` set and
// `missing` telling whether the file is not there, when it cannot.
bool draw_tile(const std::string& maps_dir, const IndexEntry& entry,
               const PixelRect& place, Canvas& canvas, bool& missing,
               std::string& reason) {
  missing = false;
  if (!is_plain_name(entry.name)) {
    reason = "tile name '" + escaped_name(entry.name) +
             "' leaves the maps directory; not read";
    return false;
  }
  // tilegrab-calibrate skips such a name too: both take the same tiles.
  reason = unfit_name_reason(entry.name);
  if (!reason.empty()) {
    reason += "; not read";
    return false;
  }
  std::string path = join_path(maps_dir, entry.name);
  File file;
  std::string error;
  Opened opened = open_regular(path, file, error);
  if (opened != Opened::kOk) {
    missing = opened == Opened::kMissing;
    reason = path + ": " + error;
    return false;
  }
  if (draw_reduced_copy(maps_dir, entry, file.get(), place, canvas))
    return true;
  TileReducer reducer(canvas, place);
  SizeHeld sized(entry, reducer);
  if (!read_png(file.get(), sized, error)) {
    reason = path + ": " + error;
    return false;
  }
  return true;
}

void mark(Marks& marks, const PixelRect& place, bool missing) {
  if (!missing) {
    draw_outline(place, [&marks](int x, int y) {
      // A missing tile's mark stays on top of its neighbours' outlines.
      if (marks.contains(x, y) && marks.at(x, y) == kNoMark)
        marks.at(x, y) = kOutline;
    });
    return;
  }
  auto plot = [&marks](int x, int y) { marks.set(x, y, kMissing); };
  draw_outline(place, plot);
  if (place.width() > 2 && place.height() > 2)
    draw_outline({place.x0 + 1, place.y0 + 1, place.x1 - 1, place.y1 - 1},
                 plot);
  draw_cross(place, plot);
}

// Draws the tiles of one pass of `scales`.
void draw_tiles(std::FILE* index, uint64_t bytes, const Options& options,
                const ScalePasses& scales, int pass, const Frame& frame,
                Canvas& canvas, Marks& marks, Reporter& reporter,
                Counts& counts) {
  auto placed = [&](int number, const IndexEntry& entry, const GeoRect& box) {
    if (!scales.in_pass(entry.scale, pass)) return;
    PixelRect place = frame.rect_of(box);
    bool missing = false;
    std::string reason;
    if (draw_tile(options.maps_dir, entry, place, canvas, missing, reason)) {
      ++counts.drawn;
      mark(marks, place, false);
      return;
    }
    ++(missing ? counts.missing : counts.unreadable);
    reporter.at_line(number, reason);
    mark(marks, place, true);
  };
  // The first reading has named the lines that place no tile.
  read_index(index, bytes, placed, [](int, const std::string&) {});
}

// Lays the marks on the canvas and takes them off `marks`.
void apply_marks(Marks& marks, Canvas& canvas) {
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      uint8_t& m = marks.at(x, y);
      if (m == kOutline) canvas.at(x, y) = kOutlineColour;
      if (m == kMissing) canvas.at(x, y) = kMissingColour;
      m = kNoMark;
    }
  }
}

void fill(Canvas& canvas, const PixelRect& rect, Rgb colour) {
  for (int y = rect.y0; y < rect.y1; ++y)
    for (int x = rect.x0; x < rect.x1; ++x) canvas.at(x, y) = colour;
}

std::string count_of(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string summary(const std::string& output, const Counts& counts,
                    const GeoRect& extent) {
  return output + ": " + count_of(counts.drawn, "tile", "tiles") + " drawn, " +
         std::to_string(counts.missing) + " missing, " +
         std::to_string(counts.unreadable) + " unreadable; " +
         text_format("latitude %.4f to %.4f, longitude %.4f to %.4f",
                     extent.south, extent.north, extent.west, extent.east);
}

int make_overview(const Options& options, std::ostream& out,
                  std::ostream& err) {
  std::string index_path = join_path(options.maps_dir, kIndexFileName);
  std::string output = options.output.empty()
                           ? join_path(options.maps_dir, kDefaultOutput)
                           : options.output;
  File index;
  std::string error;
  if (open_regular(index_path, index, error) != Opened::kOk)
    return fail(kCommandLine, err,
                "cannot read the map index " + index_path + ": " + error +
                    "; name a maps directory that tilegrab wrote");
  if (is_open_file(output, index.get()))
    return fail(kCommandLine, err,
                "will not write the picture over the map index " + index_path +
                    "; name another file with -o");

  std::vector<Outline> asked;
  if (options.borders) asked.push_back(borders_outline(*options.borders));
  if (!options.track.empty()) {
    Outline track;
    if (!read_track_outline(options.track, track, error))
      return fail(kCommandLine, err,
                  error + "; --track needs a GPX file with points");
    asked.push_back(std::move(track));
  }

  Reporter reporter(err, index_path);
  Survey found;
  survey(index.get(), reporter, found);
  if (std::ferror(index.get()))
    return fail(kCommandLine, err, "cannot read the map index " + index_path);
  if (found.bytes == 0)
    return fail(kCommandLine, err,
                "the map index " + index_path +
                    " is empty; run tilegrab for the area first");
  if (found.placed == 0) {
    reporter.finish();
    return fail(kCommandLine, err,
                "no line of " + index_path + " places a tile; nothing to draw");
  }
  // The area asked for and the polygons show whole, also where no tile
  // came.
  GeoRect drawn = found.extent;
  for (const Outline& outline : asked) include(drawn, outline);
  std::vector<Outline> polygon_rings;
  if (!options.polygon.empty()) {
    if (!read_polygon_outlines(options.polygon, polygon_rings, error)) {
      reporter.finish();
      return fail(kCommandLine, err, error + "; nothing drawn");
    }
    for (const Outline& ring : polygon_rings) include(drawn, ring);
  }
  Frame frame;
  if (!Frame::make(drawn, options.width, frame, error)) {
    reporter.finish();
    return fail(kCommandLine, err, error + "; nothing drawn");
  }

  const Margins margins(frame, scales_legend(found.scales));
  Canvas canvas(margins.picture_width(), margins.picture_height(),
                kMarginColour);
  fill(canvas, frame.area(), kBackground);
  Marks marks(canvas.width(), canvas.height(), kNoMark);
  Counts counts;
  // Coarsest scale first: a finer tile lies over a coarser one, its
  // outlines and marks too.  The finest scale's marks go over the grid.
  const int passes = found.scales.count();
  for (int pass = 0; pass < passes; ++pass) {
    if (std::fseek(index.get(), 0, SEEK_SET) != 0)
      return fail(kCommandLine, err,
                  "cannot read the map index " + index_path + " again");
    draw_tiles(index.get(), found.bytes, options, found.scales, pass, frame,
               canvas, marks, reporter, counts);
    if (pass + 1 < passes) apply_marks(marks, canvas);
  }
  draw_grid_lines(canvas, frame);
  apply_marks(marks, canvas);
  for (const Outline& outline : asked)
    draw_outline_path(canvas, frame, outline, kAskedColour);
  for (const Outline& ring : polygon_rings)
    draw_outline_path(canvas, frame, ring, kPolygonColour);
  margins.draw(canvas, frame);
  reporter.finish();
  if (found.skipped > 0)
    err << kProgram << ": " << count_of(found.skipped, "line", "lines")
        << " of " << index_path << " skipped\n";

  auto write = [&canvas](std::FILE* file, std::string* reason) {
    return write_png(canvas, file, *reason);
  };
  if (!write_file(output, write, error))
    return fail(kCommandLine, err,
                "cannot write " + output + ": " + error +
                    "; check that its directory is writable");
  // A line that places no tile (garbage, or ground that is not the
  // earth's) is as unreadable as a tile whose PNG cannot be read.
  counts.unreadable += found.skipped;
  out << summary(output, counts, found.extent) << "\n";
  return 0;
}

const MapsDirProgram<Options> kMapsDirProgram = {
    kCommandLine, kOptions, kLongOptions, make_overview,
    "out of memory; try a smaller -w"};

}  // namespace

int parse_command_line(const std::vector<std::string>& args, Options& options,
                       std::ostream& out, std::ostream& err) {
  return parse_command_line(kMapsDirProgram, args, options, out, err);
}

int run(const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err) {
  return run(kMapsDirProgram, args, out, err);
}

}  // namespace tilegrab
