// Fuzz target: a whole run of either edition, from an argument vector, on
// the in-memory world, with wget and gif2png answering as the input says.
// Beyond crashes it checks the results: every program started has one of
// the allowed shapes and comes where the run sequence allows it, the map
// index holds one whole line per converted tile and nothing else, the
// status is one of the table's, and the maps directory's lock is given
// back.
//
// Input: byte 0 chooses the edition (bit 0), whether the maps directory
// exists beforehand (bit 1), and whether an answer of 2 means that wget
// (bit 2) or gif2png (bit 3) could not be started at all; byte 1 gives
// wget's answers, byte 2 gif2png's, two bits per call, calls taken in
// turn; the rest is NUL-separated words: the arguments, the last word
// being the page every page download delivers.
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "app/options.h"
#include "base/exit_status.h"
#include "build_settings.h"
#include "fetch/commands.h"
#include "fetch/map_index.h"
#include "fetch/work_directory.h"
#include "sources/scrape_source.h"
#include "tests/ended_with.h"
#include "tests/fake_world.h"
#include "tests/fetch_test_support.h"

namespace tilegrab {
namespace {

using Words = std::vector<std::string>;

// Programs a run may start before the world asks it to stop, as SIGTERM
// would: a grid of millions of tiles is as good as one of a few.
constexpr std::size_t kProgramBudget = 48;

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "run_fuzz: %s\n", why.c_str());
  std::abort();
}

void check(bool holds, const std::string& why) {
  if (!holds) fail(why);
}

std::string number_of(ExitStatus status) {
  return std::to_string(static_cast<int>(status));
}

struct Input {
  bool scrape = false;
  bool maps_dir_exists = false;
  bool wget_cannot_start = false;
  bool gif2png_cannot_start = false;
  std::uint8_t wget_answers = 0;
  std::uint8_t gif2png_answers = 0;
  Words args;
  std::string page;
};

Input read_input(const std::uint8_t* data, std::size_t size) {
  Input in;
  if (size < 3) return in;
  in.scrape = data[0] & 1;
  in.maps_dir_exists = data[0] & 2;
  in.wget_cannot_start = data[0] & 4;
  in.gif2png_cannot_start = data[0] & 8;
  in.wget_answers = data[1];
  in.gif2png_answers = data[2];
  std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  Words words;
  while (true) {
    std::size_t end = rest.find('\0');
    words.emplace_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  in.page = words.back();
  words.pop_back();
  in.args = std::move(words);
  return in;
}

// The word behind "-O": the next to last, or the one before "--".
const std::string& output_path(const Words& argv) {
  std::size_t n = argv.size();
  return argv[n >= 4 && argv[n - 2] == "--" ? n - 3 : n - 2];
}

// What one started program did, as the world answered it.
struct Started {
  Words argv;
  CommandStatus status;
  bool wrote = false;  // its output file (wget) or PNG (gif2png)
  // The directory it ran in (ending with "/"), which its names are in;
  // empty: the run's own.
  std::string dir;
};

// A program's answer from two bits: 0 success, 1 failure, 2 missing (or
// not started at all), 3 success without output (wget) or failure with
// output (gif2png).
class ScriptedWorld : public testing::FakeWorld {
 public:
  explicit ScriptedWorld(const Input& input) : input_(input) {}

  CommandStatus run_program(const Words& argv,
                            const ProgramLimits& limits) override {
    FakeWorld::run_program(argv, limits);
    Started s{argv, {}, false, run_directory};
    if (argv[0] == "wget")
      answer_wget(s);
    else
      answer_gif2png(s);
    started.push_back(s);
    if (started.size() >= kProgramBudget) stop_signal = SIGTERM;
    return s.status;
  }

  std::vector<Started> started;

 private:
  static int two_bits(std::uint8_t answers, std::size_t call) {
    return (answers >> (2 * (call % 4))) & 3;
  }

  CommandStatus missing(bool cannot_start) const {
    if (cannot_start) return {CommandStatus::kCouldNotStart, -1};
    return {CommandStatus::kNotFound, 127};
  }

  void answer_wget(Started& s) {
    int answer = two_bits(input_.wget_answers, wget_calls_++);
    if (answer == 1) s.status = {CommandStatus::kFinished, 1};
    if (answer == 2) s.status = missing(input_.wget_cannot_start);
    if (answer != 0) return;
    const std::string out = s.dir + output_path(s.argv);
    bool page = out.ends_with(kPageFileName);
    put(out, page ? input_.page : testing::small_gif());
    s.wrote = true;
    // The agent names the size it is asked for; the page's image is
    // always 900 pixels square.
    std::size_t size = s.argv.back().find("&Size=");
    if (!page)
      side_ = size == std::string::npos
                  ? 900U
                  : static_cast<unsigned>(
                        std::atoi(s.argv.back().c_str() + size + 6));
  }

  void answer_gif2png(Started& s) {
    int answer = two_bits(input_.gif2png_answers, gif2png_calls_++);
    if (answer == 1) s.status = {CommandStatus::kFinished, 1};
    if (answer == 2) s.status = missing(input_.gif2png_cannot_start);
    if (answer == 3) s.status = {CommandStatus::kFinished, 1};
    if (answer != 0 && answer != 3) return;
    // "./-t.gif" is the file "-t.gif", in the directory it runs in.
    std::string gif = s.argv.back();
    if (gif.starts_with("./")) gif.erase(0, 2);
    gif.insert(0, s.dir);
    if (files.count(gif) == 0) return;
    // A new file each time, as gif2png renames a new one into place.
    put(gif.substr(0, gif.size() - 4) + ".png",
        testing::png_header(side_, side_));
    files.erase(gif);
    s.wrote = true;
  }

  const Input& input_;
  std::size_t wget_calls_ = 0;
  std::size_t gif2png_calls_ = 0;
  unsigned side_ = 0;  // of the image asked for last
};

// One download as the checker reads it.
struct Download {
  std::string out;
  std::string address;
  bool behind_dashes = false;  // "--" before the address
};

// Checks one run against its input, program by program, then the map
// index and the report.
// `dir` (ending with "/") with its trailing slashes made one.
std::string held_path(std::string dir) {
  while (dir.size() > 1 && dir.ends_with("//")) dir.pop_back();
  return dir;
}

class RunCheck {
 public:
  RunCheck(const Input& input, const Edition& edition,
           const RunRequest& request, const ScriptedWorld& world, int status)
      : input_(input),
        edition_(edition),
        request_(request),
        world_(world),
        status_(static_cast<ExitStatus>(status)),
        maps_dir_(held_path(request.maps_dir)) {}

  void run() {
    programs();
    index();
    report();
    check(world_.held.empty(), "the maps directory is still locked");
    standard_error();
    for (const auto& [path, contents] : world_.files)
      check(path.starts_with(maps_dir_), "a file elsewhere: " + path);
  }

 private:
  // kRefetch: the image download succeeded without a whole GIF, so the
  // tile's downloads start once more.
  enum class Next { kTile, kImage, kConversion, kRefetch };

  // The fixed words, the verbosity, the user's words, "-O" and the name,
  // then the address, behind "--" where it is the page's.  The download
  // runs in the working directory, and its `out` is the file's path there.
  Download read_download(const Started& s) const {
    const Words& argv = s.argv;
    Words head = {"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0"};
    if (!request_.allow_redirects) head.push_back("--max-redirect=0");
    if (!request_.wget_verbosity.empty())
      head.push_back(request_.wget_verbosity);
    for (std::string& word : split_words(request_.extra_wget_args))
      head.push_back(std::move(word));
    head.push_back("-O");
    check(argv.size() == head.size() + 2 || argv.size() == head.size() + 3,
          "a download of " + std::to_string(argv.size()) + " words");
    check(Words(argv.begin(), argv.begin() + static_cast<long>(head.size())) ==
              head,
          "a download's words before its path");
    Download d{s.dir + argv[head.size()], argv.back(),
               argv.size() == head.size() + 3};
    if (d.behind_dashes) check(argv[head.size() + 1] == "--", "no \"--\"");
    check(argv[head.size()].find('/') == std::string::npos,
          "a download given a directory: " + argv[head.size()]);
    check(in_work(d.out) != d.out, "output elsewhere: " + d.out);
    return d;
  }

  // A path in the run's working directory without that directory; the
  // path itself when it lies elsewhere.
  std::string in_work(const std::string& path) const {
    std::string work = maps_dir_ + kWorkDirectoryPrefix;
    std::size_t slash = path.find('/', work.size());
    if (!path.starts_with(work) || slash == std::string::npos) return path;
    return path.substr(slash + 1);
  }

  // The working directory, the user's prefix (which may name a folder of
  // its own, flattened there), then the tile's scale and centre.
  void tile_image(const std::string& out) const {
    std::string file = in_work(out);
    check(file.starts_with(work_file_name(request_.tile_prefix)) &&
              file.ends_with(".gif") && file.find('/') == std::string::npos,
          "an image path that names no tile: " + out);
  }

  // After a download meant to bring the GIF: the conversion, or once a
  // second try when it brought none.
  Next after_image(const Started& s) {
    if (!s.status.succeeded()) return Next::kTile;
    if (s.wrote) return Next::kConversion;
    return refetching_ ? Next::kTile : Next::kRefetch;
  }

  void starts_tile(const Started& s, const Download& d) {
    refetching_ = next_ == Next::kRefetch;
    if (!refetching_) ++tiles_;
    check(!d.behind_dashes, "a tile's first download behind \"--\"");
    if (edition_.name == "scrape") {
      check(in_work(d.out) == kPageFileName, "page path " + d.out);
      check(d.address.starts_with(std::string("http://") + build::kPageHost +
                                  "/map/browse.cgi?lat="),
            "page address " + d.address);
      // A download that succeeds without writing (no real wget does)
      // leaves the page of an earlier tile in place.
      page_there_ = page_there_ || s.wrote;
      next_ = s.status.succeeded() ? Next::kImage : Next::kTile;
      return;
    }
    tile_image(d.out);
    check(d.address.starts_with(
              std::string("http://") + build::kAgentHost +
              "/pub/agent.dll?qscr=mrdt&ID=" + build::kAgentId + "&CenP="),
          "agent address " + d.address);
    gif_ = d.out;
    next_ = after_image(s);
  }

  // The page's image address, as the cutting gives it for what was read.
  ImageAddress page_address() const {
    return cut_image_address(
        std::string_view(input_.page).substr(0, kPageLimit),
        request_.signature);
  }

  void image(const Started& s, const Download& d) {
    tile_image(d.out);
    ImageAddress cut = page_address();
    check(page_there_ && cut.result == ImageAddress::kFound &&
              cut.address == d.address,
          "an image address not cut from the page: " + d.address);
    gif_ = d.out;
    next_ = after_image(s);
  }

  void conversion(const Started& s) {
    check(next_ == Next::kConversion, "a conversion out of turn");
    // The GIF by its name in the working directory, where gif2png runs.
    check(s.dir + in_work(gif_) == gif_, "a conversion elsewhere: " + s.dir);
    std::string given = in_work(gif_);
    if (given.starts_with('-')) given.insert(0, "./");
    check(s.argv == Words{"gif2png", "-O", "-d", given},
          "conversion of " + s.argv.back());
    std::string png = gif_.substr(0, gif_.size() - 4) + ".png";
    if (s.wrote) pngs_.push_back(png);
    bool there = false;
    for (const std::string& p : pngs_) there = there || p == png;
    // Indexed by the tile's name, the prefix as the user gave it; only
    // where that names a folder that is there can the PNG go into place.
    std::string name =
        request_.tile_prefix + in_work(png).substr(request_.tile_prefix.size());
    if (there && world_.directories.count(
                     testing::FakeWorld::parent_of(maps_dir_ + name)) != 0)
      indexed_.push_back(name);
    next_ = Next::kTile;
  }

  // A tile's first download or its conversion that cannot be started at
  // all ends the run, and so does a program's first start that ends with
  // 127 (an emulator's failed exec); the scrape edition's image download
  // is a failed tile like any other.
  void programs() {
    bool wget_seen = false;
    bool gif2png_seen = false;
    for (const Started& s : world_.started) {
      check(fatal_.empty(), "a program after one that could not be started");
      bool& seen = s.argv[0] == "gif2png" ? gif2png_seen : wget_seen;
      bool first = !seen;
      seen = true;
      bool not_started =
          s.status.outcome == CommandStatus::kCouldNotStart ||
          s.status.outcome == CommandStatus::kCannotRun ||
          (first && s.status.outcome == CommandStatus::kNotFound);
      if (s.argv[0] == "gif2png") {
        conversion(s);
        if (not_started) fatal_ = s.argv[0];
        continue;
      }
      check(s.argv[0] == "wget", "started " + s.argv[0]);
      check(next_ != Next::kConversion,
            "a download where a conversion was due");
      Download d = read_download(s);
      if (next_ == Next::kImage && d.behind_dashes) {
        image(s, d);
        continue;
      }
      if (next_ == Next::kImage)
        check(!page_there_ || page_address().result != ImageAddress::kFound,
              "a page with an image address and no image fetched");
      if (not_started) fatal_ = s.argv[0];
      starts_tile(s, d);
    }
    check(next_ != Next::kConversion, "no conversion after an image");
  }

  // One whole line per converted tile, in order, and nothing else.
  void index() const {
    auto it = world_.files.find(maps_dir_ + kIndexFileName);
    std::string_view rest;
    if (it != world_.files.end()) rest = it->second;
    for (const std::string& png : indexed_) {
      std::string head = "FRITZ " + png + " ";
      check(rest.starts_with(head), "index line of " + png);
      rest.remove_prefix(head.size());
      std::size_t end = rest.find("\r\n");
      check(end != std::string_view::npos, "index line without CR LF");
      fields(rest.substr(0, end));
      rest.remove_prefix(end + 2);
    }
    check(rest.empty(), "more in the index than its lines");
  }

  // The scale, the two sizes and the two coordinates of an index line.
  static void fields(std::string_view text) {
    Words f = split_words(text);
    check(f.size() == 5 && std::string(f[0]).find_first_not_of("-0123456789") ==
                               std::string::npos,
          "index fields " + std::string(text));
    check(f[1] == f[2] && (f[1] == "1332" || f[1] == "1998" || f[1] == "900"),
          "image size " + f[1]);
    for (const std::string& c : {f[3], f[4]}) {
      std::size_t point = c.find('.');
      bool fixed = point != std::string::npos && c.size() - point == 7 &&
                   c.find_first_not_of("-0123456789.") == std::string::npos;
      check(fixed || c == "nan" || c == "-nan" || c == "inf" || c == "-inf",
            "coordinate " + c);
    }
  }

  // Whole lines only.  A run of tiles that all went well, neither resumed
  // nor with progress lines, and not refused, says nothing there.
  void standard_error() const {
    const std::string& err = world_.err;
    check(err.empty() || err.ends_with('\n'), "part of a line on stderr");
    bool quiet = !request_.resume &&
                 request_.progress != ProgressChoice::kAlways &&
                 (status_ == ExitStatus::kDone ||
                  (request_.list_only && status_ != ExitStatus::kTooManyTiles));
    if (quiet) check(without_notes(err).empty(), "standard error: " + err);
  }

  // What a run that went well may still say: how it read a value, and
  // which tiles planning left out or moved onto the earth.
  static std::string without_notes(const std::string& err) {
    static constexpr std::string_view kNotes[] = {
        "tilegrab: note: ",
        "tilegrab: warning: ",
        " left out, centred ",
        " left out that show",
        " moved into -180..180 ",
        "tilegrab: at actual scale ",
        "tilegrab: the area has no size "};
    std::string kept;
    std::size_t start = 0;
    while (start < err.size()) {
      std::size_t end = err.find('\n', start);
      end = end == std::string::npos ? err.size() : end + 1;
      std::string_view line(err.data() + start, end - start);
      bool note = false;
      for (std::string_view n : kNotes)
        note = note ||
               (n.starts_with("tilegrab:") ? line.starts_with(n)
                                           : line.starts_with("tilegrab: ") &&
                                                 line.find(n) != line.npos);
      if (!note) kept += line;
      start = end;
    }
    return kept;
  }

  void report() const {
    const std::string& out = world_.out;
    if (request_.list_only && status_ == ExitStatus::kDone) {
      // The tiles instead of the downloads: no program, no file.
      check(world_.started.empty() && world_.files.empty(),
            "a list run fetched");
      std::size_t count = out.rfind("\nTiles: ");
      check(
          count != std::string::npos && out.ends_with('\n') &&
              out.find_first_not_of("0123456789", count + 8) == out.size() - 1,
          "no tile count after the list");
      return;
    }
    if (!fatal_.empty()) {
      ExitStatus expected = fatal_ == "wget" ? ExitStatus::kWgetCannotStart
                                             : ExitStatus::kGif2pngCannotStart;
      check(status_ == expected, "status " + number_of(status_));
      return;
    }
    if (status_ == ExitStatus::kTerminated) {
      check(world_.started.size() >= kProgramBudget, "stopped unasked");
      check(out.ends_with("\n*** Terminated.\n"), "no stop message");
      return;
    }
    if (status_ != ExitStatus::kDone &&
        status_ != ExitStatus::kSomeTilesFailed) {
      // Refused before the first tile: the map index, the options read
      // while the run plans, the area, the lock.
      bool refused = (status_ >= ExitStatus::kMapIndexUnusable &&
                      status_ <= ExitStatus::kStartLonAboveEnd) ||
                     status_ == ExitStatus::kMapsDirectoryInUse;
      check(refused && tiles_ == 0,
            "status " + number_of(status_) + " after fetching");
      return;
    }
    int failed = tiles_ - static_cast<int>(indexed_.size());
    check(out.ends_with("\nFailcount: " + std::to_string(failed) + "\n"),
          "failure count, " + std::to_string(failed) + " expected");
    check((status_ == ExitStatus::kDone) == (failed == 0),
          "status against the failures");
  }

  const Input& input_;
  const Edition& edition_;
  const RunRequest& request_;
  const ScriptedWorld& world_;
  ExitStatus status_;
  // The maps directory as the run holds it open: the path given, its
  // trailing slashes made one ("maps///" is "maps/").
  std::string maps_dir_;
  Next next_ = Next::kTile;
  bool page_there_ = false;
  bool refetching_ = false;  // the tile's second try
  std::string gif_;
  Words pngs_;
  Words indexed_;
  int tiles_ = 0;
  std::string fatal_;  // the program that could not be started, if any
};

// The request the run read from its arguments, or nothing when reading
// them ended the run (a refusal, the help texts).
bool read_request(const Edition& edition, RunRequest& request,
                  std::vector<const char*>& argv) {
  testing::FakeWorld scratch;
  request = start_request(edition);
  return testing::ended_with([&] {
           parse_options(static_cast<int>(argv.size()), argv.data(), edition,
                         request, scratch);
         }) == testing::kReturned;
}

}  // namespace
}  // namespace tilegrab

// The name libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tilegrab;
  Input input = read_input(data, size);
  const Edition& edition = input.scrape ? scrape_edition() : direct_edition();
  std::vector<const char*> argv{"tilegrab"};
  for (const std::string& a : input.args) argv.push_back(a.c_str());
  RunRequest request;
  bool planned = read_request(edition, request, argv);

  ScriptedWorld world(input);
  if (input.maps_dir_exists && planned) {
    std::string dir = request.maps_dir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    world.directories.insert(dir);
  }
  int status = run_tilegrab(static_cast<int>(argv.size()), argv.data(), edition,
                            {world, world, world, world, world, world});
  if (!planned) {
    check(world.started.empty() && world.files.empty(),
          "a refused command line fetched");
    return 0;
  }
  RunCheck(input, edition, request, world, status).run();
  return 0;
}
