#include "fetch/fetch_loop.h"

#include <cmath>

#include "base/run_end.h"
#include "base/text_format.h"
#include "fetch/commands.h"
#include "fetch/failure_reason.h"
#include "fetch/image_check.h"
#include "fetch/proxy_hint.h"
#include "geo/tile_name.h"

namespace tilegrab {

namespace {

// "Check is gif2png utility available and is download directory exist":
// the message's wording, kept as it stands.
constexpr std::string_view kCantExecuteGif2png =
    "Can't execute gif2png. Check is gif2png utility available and is "
    "download directory exist and readable/writable.\n";

// Six lines; wget honours http_proxy in its own environment.  "If you need
// use proxy": the message's wording, kept as it stands.
std::string download_problem() {
  return "Download problem. If you need use proxy run Console (terminal) "
         "and enter:\n" +
         proxy_setup_lines();
}

// wget's status when its options (or its configuration files) do not
// parse: the same for every tile.
constexpr int kWgetParseError = 2;
constexpr std::string_view kWgetOptionsRefused =
    "tilegrab: wget cannot parse its options (its status 2), so every tile "
    "would fail alike; check its configuration files.\n";

// After this many tiles in a row that failed for the same cause the run
// says so once: a service that is down fails every tile alike.
constexpr int kFailuresInARow = 10;

// What the map service is left between two tiles' requests.
constexpr double kPauseSeconds = 1.0;

// What a tile's failure says without the tile's own name in it, so that
// the same cause reads the same for every tile.
std::string cause_of(const std::string& reason, const std::string& name) {
  std::string cause = reason;
  for (std::size_t at = cause.find(name); at != std::string::npos;
       at = cause.find(name, at))
    cause.erase(at, name.size());
  return cause;
}

// gif2png ends with 1 or 2 after printing why on standard error.
bool converter_said_why(const CommandStatus& status) {
  return status.outcome == CommandStatus::kFinished && status.status > 0 &&
         status.status < 128;
}

// Removes a tile's GIF unless kept: a download that failed, or a download
// or conversion cut short by a signal, leaves no image behind.
class GifGuard {
 public:
  GifGuard(OpenDirectory& dir, std::string name)
      : dir_(dir), name_(std::move(name)) {}
  ~GifGuard() {
    if (!kept_) dir_.remove_file(name_);
  }
  GifGuard(const GifGuard&) = delete;
  GifGuard& operator=(const GifGuard&) = delete;

  void keep() { kept_ = true; }

 private:
  OpenDirectory& dir_;
  std::string name_;
  bool kept_ = false;
};

// The per-tile steps.  A tile that fails in any step counts once and gets
// one line on standard error that says why; the two fatal exits close the
// map index and end the run.
class TileSteps {
 public:
  TileSteps(const FetchJob& job, ImageSource& source, MapIndex& index,
            const FetchWorld& world)
      : job_(job),
        maps_dir_(job.settings.maps_dir),
        source_(source),
        index_(index),
        maps_(index.directory()),
        world_(world),
        progress_(job.progress),
        quiet_downloads_(job.settings.quiet_downloads),
        work_(job.work) {}

  void run(const GeoPoint& centre) {
    // Between tiles is where a walk may end at any moment: a resumed run
    // may pass over many without starting a program.
    end_if_stopped(world_.console, world_.stop);
    Tile tile{centre.lat, centre.lon,
              tile_name(job_.settings.tile_prefix, job_.plan.actual_scale,
                        centre.lat, centre.lon),
              0.0};
    // The tile's index line, as a resumed run looks it up and as it is
    // written.
    const ScalePlan& plan = job_.plan;
    std::string line = format_index_line(
        tile_index_entry(tile.name, plan.actual_scale, plan.image_size.width,
                         plan.image_size.height, tile.lat, tile.lon));
    // Indexed with its PNG in place: no download, no pause, no new line.
    if (job_.resume != nullptr &&
        job_.resume->skips(
            without_line_end(line),
            maps_.file_stamp(png_path("", tile.name)).has_value())) {
      progress_.skip_tile();
      return;
    }
    // Nothing goes into a directory that the user no longer finds at the
    // path they gave.
    job_.lock.confirm();
    find_programs_once();
    progress_.start_tile(tile.name);
    std::string reason;
    const bool obtained =
        work_.ready(reason) && obtain_whole_image(tile, reason);
    // The tile's last request to the map service has ended: the pause
    // counts from here.
    const double downloaded = world_.clock.clock_seconds();
    if (!obtained || !convert(tile, reason) || !check_size(tile, reason) ||
        !move_into_place(tile, reason) || !add_index_line(tile, line, reason)) {
      ++failures_;
      progress_.tile_failed();
      world_.console.print_error(failed_tile_line(tile.name, reason));
      count_in_a_row(cause_of(reason, tile.name), reason);
    } else {
      in_a_row_ = 0;
    }
    progress_.show();
    pause(downloaded);
    progress_.tile_done();
  }

  int failures() const { return failures_; }
  // True once the run has ended through one of the two fatal exits.
  bool ended_fatally() const { return ended_fatally_; }

 private:
  // A GIF that is not one whole image (a try of wget's after a broken one
  // started the file over behind the broken start, or the service sent
  // more than the image) is fetched again whole, once: a new wget writes
  // the file from its start.
  bool obtain_whole_image(Tile& tile, std::string& reason) {
    tile.deadline =
        world_.clock.clock_seconds() + job_.settings.tile_timeout_seconds;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!obtain_image(tile, reason)) return false;
      std::string gif = gif_path("", work_file_name(tile.name));
      std::optional<std::string> bytes = work_.directory().read_prefix(
          gif, static_cast<std::size_t>(kImageSizeLimit) + 1);
      if (bytes && gif_is_whole(*bytes)) return true;
      work_.directory().remove_file(gif);
    }
    reason =
        "the image fetched twice was not one whole GIF (joined from two "
        "downloads, cut short, or with more after its end)";
    return false;
  }

  // Before the first download: a program missing from PATH would fail
  // every tile, so it ends the run as one that cannot be started does.
  void find_programs_once() {
    if (programs_found_) return;
    programs_found_ = true;
    const struct {
      const char* name;
      std::string_view message;
      ExitStatus status;
    } programs[] = {
        {"wget", job_.cant_execute_wget, ExitStatus::kWgetCannotStart},
        {"gif2png", kCantExecuteGif2png, ExitStatus::kGif2pngCannotStart}};
    for (const auto& p : programs) {
      if (world_.programs.find_program(p.name)) continue;
      world_.console.print_error(text_format(
          "tilegrab: %s was not found on PATH (or is not executable); "
          "install it or add its directory to PATH.\n",
          p.name));
      fatal(p.message, p.status);
    }
  }

  // One line once `kFailuresInARow` tiles in a row have failed alike.
  void count_in_a_row(const std::string& cause, const std::string& reason) {
    if (in_a_row_ == 0 || cause != last_cause_) {
      last_cause_ = cause;
      in_a_row_ = 0;
    }
    if (++in_a_row_ != kFailuresInARow) return;
    world_.console.print_error(text_format(
        "tilegrab: the last %d tiles all failed for the same cause (%s); "
        "the map service may be down or refusing, or the network gone: try "
        "again later with --resume.\n",
        kFailuresInARow, reason.c_str()));
  }

  // The image source's command, then whatever the source still has to do.
  bool obtain_image(const Tile& tile, std::string& reason) {
    GifGuard gif(work_.directory(), gif_path("", work_file_name(tile.name)));
    // wget with -q prints nothing; one told otherwise would print over
    // the progress line.
    if (!quiet_downloads_) progress_.hide();
    Download download = source_.source_command(tile);
    CommandStatus status =
        world_.programs.run_program(download.argv, download.limits);
    end_if_cannot_run("wget", wget_started_, status, job_.cant_execute_wget,
                      ExitStatus::kWgetCannotStart);
    if (status.outcome == CommandStatus::kCouldNotStart)
      fatal(job_.cant_execute_wget, ExitStatus::kWgetCannotStart);
    if (status.outcome == CommandStatus::kFinished &&
        status.status == kWgetParseError) {
      progress_.hide();
      const std::string& line = job_.settings.wget_options_refused;
      world_.console.print_error(line.empty() ? kWgetOptionsRefused : line);
      fatal("", ExitStatus::kWgetRefusesItsOptions);
    }
    if (!status.succeeded()) {
      world_.console.print(download_problem());
      reason = download_failure(source_.command_fetches(), status,
                                download.limits.watched_limit,
                                job_.settings.redirects_followed);
      return false;
    }
    if (!source_.source_complete(tile, reason)) return false;
    gif.keep();
    return true;
  }

  // The converter's status tells little (a missing gif2png looks like any
  // other failure), so the PNG itself decides: it must be there and be
  // another file than before, as gif2png writes a new one and renames it
  // into place.  A PNG in the maps directory from an earlier run stays as
  // it is until a new one replaces it.
  bool convert(const Tile& tile, std::string& reason) {
    OpenDirectory& work = work_.directory();
    std::string converted = png_path("", work_file_name(tile.name));
    // What the user knows it by.
    std::string png = png_path(maps_dir_, tile.name);
    std::optional<FileStamp> before = work.file_stamp(converted);
    // gif2png says on the terminal why it fails.
    progress_.hide();
    CommandStatus status;
    {
      // A conversion cut short by a stop leaves no GIF behind, as a
      // download does; one that ended on its own removed it, or failed and
      // leaves it as it was.
      GifGuard gif(work, gif_path("", work_file_name(tile.name)));
      ProgramLimits in_work;
      in_work.directory = &work;
      status = world_.programs.run_program(
          conversion_command("", work_file_name(tile.name)), in_work);
      gif.keep();
    }
    end_if_cannot_run("gif2png", gif2png_started_, status, kCantExecuteGif2png,
                      ExitStatus::kGif2pngCannotStart);
    if (status.outcome == CommandStatus::kCouldNotStart)
      fatal(kCantExecuteGif2png, ExitStatus::kGif2pngCannotStart);
    std::optional<FileStamp> after = work.file_stamp(converted);
    if (after && after != before) return true;
    if (!after)
      world_.console.print(
          "*** No " + png +
          " after the conversion; check that gif2png is installed "
          "and can read and write the maps directory.\n");
    if (!status.succeeded())
      reason = "converting the GIF: " + program_failure("gif2png", status) +
               (converter_said_why(status) ? "; its own message says why" : "");
    else if (after)
      reason = "converting the GIF: gif2png did not write " + png +
               "; the one there is from before";
    else
      reason = "converting the GIF: gif2png wrote no " + png;
    return false;
  }

  // The service may answer with another size than asked for; such a map
  // would be placed wrongly by the index line, which states the size
  // asked for.
  bool check_size(const Tile& tile, std::string& reason) {
    std::string name = png_path("", work_file_name(tile.name));
    std::optional<std::string> header =
        work_.directory().read_prefix(name, kPngHeaderBytes);
    // No header reads as no size: a PNG is never 0 pixels wide.
    const PixelSize got =
        header ? png_size(*header).value_or(PixelSize{}) : PixelSize{};
    // Whole pixels: a fraction the resolution multiplier made is cut off.
    const PixelSize wanted{std::trunc(job_.plan.image_size.width),
                           std::trunc(job_.plan.image_size.height)};
    if (got == wanted) return true;
    work_.directory().remove_file(name);
    if (got == PixelSize{})
      reason = "gif2png wrote no PNG header to " +
               png_path(work_.path(), work_file_name(tile.name));
    else
      reason = text_format(
          "the service sent a %lldx%lld image, not the %lldx%lld one asked "
          "for",
          static_cast<long long>(got.width), static_cast<long long>(got.height),
          static_cast<long long>(wanted.width),
          static_cast<long long>(wanted.height));
    return false;
  }

  // Renamed, never copied: whatever is at the PNG's name in the maps
  // directory (a link, a FIFO) is replaced, not written through.
  bool move_into_place(const Tile& tile, std::string& reason) {
    // The directory the line goes to must be this run's.
    job_.lock.confirm();
    std::string from = png_path("", work_file_name(tile.name));
    std::string to = png_path("", tile.name);
    std::string why;
    if (work_.directory().move_file(from, maps_, to, why)) return true;
    work_.directory().remove_file(from);
    reason = "the PNG could not be moved into place as " +
             png_path(maps_dir_, tile.name) + ": " + why;
    return false;
  }

  bool add_index_line(const Tile& tile, const std::string& line,
                      std::string& reason) {
    // A resumed run fetched the PNG again; its line is there already.
    if (job_.resume != nullptr && job_.resume->indexed(without_line_end(line)))
      return true;
    if (index_.append_line(line)) return true;
    std::string index = maps_dir_ + kIndexFileName;
    world_.console.print("*** Can't write the line of " + tile.name +
                         ".png to " + index +
                         "; check the free space and permissions there.\n");
    reason = "its line could not be written to " + index;
    return false;
  }

  // The map service gets a second between the end of a tile's last
  // request and the next tile's first; the conversion and the index line
  // spend their part of it, and only the rest is slept (nothing once they
  // took longer, though a stop asked for still ends the run here).
  void pause(double downloaded) {
    if (job_.settings.no_pause) return;
    const double left =
        kPauseSeconds - (world_.clock.clock_seconds() - downloaded);
    if (left > 0)
      world_.clock.sleep_seconds(left);
    else
      end_if_stopped(world_.console, world_.stop);
  }

  // A program on PATH that the system will not run (built for another
  // platform, say) would fail every tile: it ends the run as one that
  // cannot be started does, and its tile is not fetched.  Under an
  // emulator a failed exec shows only as the child's status 127, which
  // neither wget nor gif2png ends with: at a program's first start that
  // is taken for the same.
  void end_if_cannot_run(const char* name, bool& started_before,
                         const CommandStatus& status, std::string_view message,
                         ExitStatus exit_status) {
    bool first = !started_before;
    started_before = true;
    std::string why;
    if (status.outcome == CommandStatus::kCannotRun)
      why = cannot_run_reason(status.status);
    else if (first && status.outcome == CommandStatus::kNotFound)
      why =
          "it ended at once with status 127, as a program the system cannot "
          "run does (built for another platform?)";
    else
      return;
    progress_.hide();
    world_.console.print_error(
        text_format("tilegrab: %s could not be run (%s); replace or mend "
                    "it, then go on with --resume.\n",
                    name, why.c_str()));
    fatal(message, exit_status);
  }

  [[noreturn]] void fatal(std::string_view message, ExitStatus status) {
    ended_fatally_ = true;
    index_.close();
    refuse(world_.console, message, status);
  }

  const FetchJob& job_;
  const std::string& maps_dir_;
  ImageSource& source_;
  MapIndex& index_;
  // The maps directory held open: the PNGs are renamed into it.
  OpenDirectory& maps_;
  const FetchWorld& world_;
  Progress& progress_;
  // Downloads print nothing to the terminal.
  bool quiet_downloads_;
  WorkDirectory& work_;
  int failures_ = 0;
  bool ended_fatally_ = false;
  bool programs_found_ = false;
  bool wget_started_ = false;  // each started once already
  bool gif2png_started_ = false;
  int in_a_row_ = 0;        // tiles failed one after the other alike
  std::string last_cause_;  // what they failed for
};

}  // namespace

int fetch_tiles(const FetchJob& job, ImageSource& source, MapIndex& index,
                const FetchWorld& world) {
  source.source_open();
  TileSteps steps(job, source, index, world);
  try {
    for (const GeoPoint& centre : job.plan.tiles) steps.run(centre);
  } catch (const RunEnded&) {
    // A run ended by a signal cleans up as a normal end does; after the
    // two fatal exits the source is left as it is.
    if (!steps.ended_fatally()) source.source_close();
    throw;
  }
  source.source_close();
  return steps.failures();
}

}  // namespace tilegrab
