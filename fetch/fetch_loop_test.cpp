#include "fetch/fetch_loop.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "fetch/proxy_hint.h"
#include "tests/ended_with.h"
#include "tests/fetch_test_support.h"

namespace tilegrab {
namespace {

using testing::cannot_run;
using testing::exited;
using testing::FakeWorld;
using testing::not_found;
using testing::not_started;
using testing::ToolPlan;

// Records prints among the other events, so that their order shows.
class OrderedWorld : public FakeWorld {
 public:
  void print(std::string_view text) override {
    FakeWorld::print(text);
    events.push_back("print:" + std::string(text));
  }
};

constexpr char kCantExecuteWget[] = "no wget started\n";

// The loop over one_row_plan() with the WgetSource.
struct LoopRun {
  explicit LoopRun(int snapped = 300000)
      : plan(testing::one_row_plan(snapped)),
        index(open_index(settings.maps_dir, world)),
        work(settings.maps_dir, index->directory(), world),
        source(source_settings, world, work) {}

  static std::unique_ptr<MapIndex> open_index(const std::string& maps_dir,
                                              FakeWorld& world) {
    world.directories.insert("maps");
    return MapIndex::open(maps_dir, world, world);
  }

  // The failure count, or the status the run ended with.  The run shows
  // no progress unless given one, and takes the lock as a run does unless
  // the test took it already.
  int run(Progress* progress = nullptr, Resume* resume = nullptr) {
    if (!lock)
      lock = std::make_unique<MapsLock>(settings.maps_dir, index->directory(),
                                        world, world);
    int status = testing::ended_with([&] {
      failures = fetch_tiles(
          {settings, plan, kCantExecuteWget,
           progress != nullptr ? *progress : no_progress, resume, work, *lock},
          source, *index, {world, world, world, world});
    });
    return status == testing::kReturned ? failures : status;
  }

  std::string index_file() { return world.files["maps/maps.txt"]; }

  FetchSettings settings = testing::plain_fetch_settings();
  SourceSettings source_settings = testing::plain_source_settings();
  ScalePlan plan;
  OrderedWorld world;
  std::unique_ptr<MapIndex> index;
  WorkDirectory work;
  testing::WgetSource source;
  Progress no_progress{world, world, ProgressStyle::kNone, 0};
  std::unique_ptr<MapsLock> lock;
  int failures = -1;
};

const char kFirst[] = "m198-47.0000-1.0000";

// The run's working directory, where the downloads and conversions go.
const std::string kWork = "maps/.tilegrab-work-100001/";
const char kSecond[] = "m198-47.0000-1.8615";

std::string direct_line(const std::string& name, const char* lon) {
  return "FRITZ " + name + ".png 197500 1332 1332 47.000000 " + lon + "\r\n";
}

std::string download_problem() {
  return std::string(
             "Download problem. If you need use proxy run Console (terminal) "
             "and enter:\n"
             "  export http_proxy=") +
         std::string(kProxyHintPlaceholder) +
         "\n then run tilegrab\n Example:\n# export http_proxy=" +
         std::string(kProxyHintExample) + "\n# tilegrab\n";
}

TEST(FetchLoop, WholeGridInOrderWithIndexLinesAndPauses) {
  LoopRun r;
  testing::install_tools(r.world, {});
  EXPECT_EQ(r.run(), 0);
  std::vector<std::string> expected = {
      "source:open", "run:wget",    "run:gif2png", "sleep:1",
      "run:wget",    "run:gif2png", "sleep:1",     "source:close"};
  EXPECT_EQ(r.world.events, expected);
  EXPECT_EQ(r.index_file(),
            direct_line(kFirst, "1.000000") + direct_line(kSecond, "1.861531"));
  // Names without a directory, for programs that run in the working
  // directory.
  std::vector<std::string> convert = {"gif2png", "-O", "-d",
                                      std::string(kFirst) + ".gif"};
  EXPECT_EQ(r.world.runs[1], convert);
  EXPECT_EQ(testing::output_of(r.world.runs[0]), std::string(kFirst) + ".gif");
  EXPECT_EQ(r.world.run_directories, std::vector<std::string>(4, kWork));
  // Each PNG renamed into the maps directory, and nothing else left but
  // the run's lock file, which stays.
  EXPECT_EQ(
      r.world.directory_names("maps"),
      (std::vector<std::string>{".tilegrab-work-100001", kLockFileName,
                                std::string(kFirst) + ".png",
                                std::string(kSecond) + ".png", "maps.txt"}));
  EXPECT_EQ(r.world.directory_names(kWork), std::vector<std::string>{});
}

// The pause counts from the end of the tile's download: the conversion
// and the index line spend part of the second, the loop sleeps the rest,
// nothing once the conversion took a second or longer.  The service still
// gets at least a second between a tile's request and the next tile's,
// and the run is shorter by the conversions' time, up to a second a tile.
TEST(FetchLoop, ThePauseCountsFromTheEndOfTheDownload) {
  const struct {
    double conversion;
    const char* sleep;  // each tile's pause, "" for none
    double gap;         // between the two tiles' requests
  } cases[] = {
      {0.0, "sleep:1", 1.0},
      {0.25, "sleep:0.75", 1.0},
      {1.0, "", 1.0},
      {2.5, "", 2.5},
  };
  const double download = 0.5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conversion);
    LoopRun r;
    testing::install_tools(r.world, {});
    std::vector<testing::Request> requests;
    testing::take_time(r.world, {download, c.conversion}, requests);
    EXPECT_EQ(r.run(), 0);
    std::vector<std::string> expected = {"source:open", "run:wget",
                                         "run:gif2png"};
    if (*c.sleep) expected.push_back(c.sleep);
    expected.insert(expected.end(), {"run:wget", "run:gif2png"});
    if (*c.sleep) expected.push_back(c.sleep);
    expected.push_back("source:close");
    EXPECT_EQ(r.world.events, expected);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(testing::gaps_between(requests), std::vector<double>{c.gap});
    // Each tile takes its download and the longer of the second and its
    // conversion: a second less, at most, than one after the other.
    const double tile = download + std::max(1.0, c.conversion);
    EXPECT_DOUBLE_EQ(r.world.clock, 2 * tile);
    EXPECT_LE(r.world.clock, 2 * (download + c.conversion + 1.0));
    EXPECT_EQ(r.index_file(), direct_line(kFirst, "1.000000") +
                                  direct_line(kSecond, "1.861531"));
  }
}

// A failed download is paused after all the same, from its end: the
// second is whole when nothing followed it.
TEST(FetchLoop, AFailedDownloadIsFollowedByTheWholeSecond) {
  LoopRun r;
  testing::install_tools(r.world, {.wget = {exited(8)}});
  std::vector<testing::Request> requests;
  testing::take_time(r.world, {0.5, 0.25}, requests);
  EXPECT_EQ(r.run(), 1);
  EXPECT_EQ(testing::gaps_between(requests), std::vector<double>{1.0});
  EXPECT_DOUBLE_EQ(r.world.slept, 1.0 + 0.75);
}

// With -p nothing is slept, however short the conversion: the tiles
// follow each other as fast as the programs go.
TEST(FetchLoop, APoliteRunKeepsNoSpacing) {
  LoopRun r;
  r.settings.no_pause = true;
  testing::install_tools(r.world, {});
  std::vector<testing::Request> requests;
  testing::take_time(r.world, {0.5, 0.25}, requests);
  EXPECT_EQ(r.run(), 0);
  EXPECT_EQ(testing::gaps_between(requests), std::vector<double>{0.25});
  EXPECT_DOUBLE_EQ(r.world.clock, 2 * 0.75);
}

// A stop asked for during a conversion that used up the second still
// ends the run where the pause would: before the next tile, its line
// written.
TEST(FetchLoop, AStopEndsTheRunWhereNothingIsLeftToSleep) {
  LoopRun r;
  testing::install_tools(r.world, {});
  std::vector<testing::Request> requests;
  testing::take_time(r.world, {0.5, 1.5}, requests);
  auto timed = r.world.on_run;
  r.world.on_run = [&](const std::vector<std::string>& argv) {
    CommandStatus status = timed(argv);
    if (argv[0] == "gif2png") r.world.stop_signal = SIGTERM;
    return status;
  };
  EXPECT_EQ(r.run(), 143);
  EXPECT_EQ(requests.size(), 1u);
  EXPECT_EQ(r.index_file(), direct_line(kFirst, "1.000000"));
}

TEST(FetchLoop, PoliteRunNeverSleeps) {
  LoopRun r;
  r.settings.no_pause = true;
  testing::install_tools(r.world, {});
  EXPECT_EQ(r.run(), 0);
  EXPECT_EQ(r.world.slept, 0.0);
  EXPECT_EQ(r.world.runs.size(), 4u);
}

// Every way the first tile can go wrong; the second tile always succeeds.
struct FailureCase {
  const char* what;
  ToolPlan plan;
  std::string printed;  // what the first tile prints
  std::string reason;   // why it failed, on standard error; "": it did not
  // What the first tile does after the source's opening, its pause last.
  std::vector<std::string> first_events;
};

TEST(FetchLoop, FailureTable) {
  const std::string gif = kWork + kFirst + ".gif";
  const std::string png = std::string("maps/") + kFirst + ".png";
  const std::string no_png =
      "*** No " + png +
      " after the conversion; check that gif2png is installed and can read "
      "and write the maps directory.\n";
  // A failed download takes its GIF away before the tile's line.
  const std::vector<std::string> download = {"run:wget", "remove:" + gif};
  const std::vector<std::string> conversion = {"run:wget", "run:gif2png"};
  const std::vector<FailureCase> cases = {
      {"download fails",
       {.wget = {exited(1)}},
       download_problem(),
       "fetching the image: wget ended with status 1: a generic error",
       download},
      {"wget killed",
       {.wget = {exited(128 + 9)}},
       download_problem(),
       "fetching the image: wget was killed by signal 9",
       download},
      {"converter fails but writes",
       {.gif2png = {exited(1)}, .png_written = {true}},
       "",
       "",
       conversion},
      {"converter fails",
       {.gif2png = {exited(1)}},
       no_png,
       "converting the GIF: gif2png ended with status 1; its own message says "
       "why",
       conversion},
      {"converter writes nothing",
       {.png_written = {false}},
       no_png,
       "converting the GIF: gif2png wrote no " + png,
       conversion},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    LoopRun r;
    testing::install_tools(r.world, c.plan);
    bool indexed = c.reason.empty();
    EXPECT_EQ(r.run(), indexed ? 0 : 1);
    EXPECT_EQ(r.world.out, c.printed);
    EXPECT_EQ(r.world.err, indexed ? ""
                                   : "tilegrab: tile " + std::string(kFirst) +
                                         " failed: " + c.reason + "\n");
    std::string second = direct_line(kSecond, "1.861531");
    EXPECT_EQ(r.index_file(),
              indexed ? direct_line(kFirst, "1.000000") + second : second);
    std::vector<std::string> expected = c.first_events;
    if (!indexed) expected.push_back("error:" + r.world.err);
    expected.push_back("sleep:1");
    std::vector<std::string> first;
    for (const std::string& event : r.world.events)
      if (!event.starts_with("print:") && !event.starts_with("source:") &&
          first.size() < expected.size())
        first.push_back(event);
    EXPECT_EQ(first, expected);
  }
}

// wget's status 2 (its options do not parse) would come back for every
// tile: the run ends at the first with the line it was given, and no
// other tile is tried.
TEST(FetchLoop, WgetThatCannotParseItsOptionsEndsTheRunWithTwo) {
  for (const char* line : {"the -c words: -T.\n", ""}) {
    SCOPED_TRACE(line);
    LoopRun r;
    r.settings.wget_options_refused = line;
    testing::install_tools(r.world, {.wget = {exited(2)}});
    EXPECT_EQ(r.run(), 2);
    EXPECT_EQ(r.world.err, *line != '\0'
                               ? std::string(line)
                               : "tilegrab: wget cannot parse its options (its "
                                 "status 2), so every tile would fail alike; "
                                 "check its configuration files.\n");
    EXPECT_EQ(r.world.out, "");
    std::vector<std::string> runs;
    for (const std::string& event : r.world.events)
      if (event.starts_with("run:")) runs.push_back(event);
    EXPECT_EQ(runs, std::vector<std::string>{"run:wget"});
    EXPECT_EQ(r.index_file(), "");
    EXPECT_EQ(r.world.files.count(kWork + kFirst + ".gif"), 0u);
  }
}

// A PNG that cannot replace what is at its name says why: in a sticky
// directory another user's link there, or a directory.
TEST(FetchLoop, APngThatCannotBeMovedIntoPlaceSaysWhy) {
  const std::string png = std::string("maps/") + kFirst + ".png";
  const struct {
    const char* what;
    void (*plant)(FakeWorld&, const std::string&);
    const char* why;
  } cases[] = {
      {"another user's name",
       [](FakeWorld& w, const std::string& p) { w.foreign.insert(p); },
       "a file of another user is in the way"},
      {"a directory",
       [](FakeWorld& w, const std::string& p) { w.directories.insert(p); },
       "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopRun r;
    testing::install_tools(r.world, {});
    c.plant(r.world, png);
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.world.err, "tilegrab: tile " + std::string(kFirst) +
                               " failed: the PNG could not be moved into "
                               "place as " +
                               png + ": " + c.why + "\n");
    EXPECT_EQ(r.index_file(), direct_line(kSecond, "1.861531"));
    // Nothing of the tile stays in the working directory.
    EXPECT_EQ(r.world.files.count(kWork + kFirst + ".png"), 0u);
  }
}

// A download that fails after writing part of its GIF leaves none of it;
// a PNG left from an earlier run that the conversion does not rewrite
// stays, but is not indexed.
TEST(FetchLoop, NothingOfAFailedTileCounts) {
  const std::string gif = kWork + kFirst + ".gif";
  const std::string png = std::string("maps/") + kFirst + ".png";
  {
    LoopRun r;
    testing::install_tools(r.world, {});
    auto tools = r.world.on_run;
    r.world.on_run = [&, tools](const std::vector<std::string>& argv) {
      if (r.world.runs.size() > 1) return tools(argv);
      r.world.files[gif] = "GIF8";  // cut short
      return exited(4);
    };
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.world.files.count(gif), 0u);
  }
  {
    LoopRun r;
    r.world.files[png] = "earlier";
    testing::install_tools(r.world,
                           {.gif2png = {exited(1)}, .png_written = {false}});
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.world.files[png], "earlier");
    EXPECT_EQ(r.index_file(), direct_line(kSecond, "1.861531"));
    // The conversion made no PNG; the old one is not this run's.
    EXPECT_TRUE(r.world.out.starts_with("*** No " + png + " after"))
        << r.world.out;
    EXPECT_EQ(r.world.err,
              "tilegrab: tile " + std::string(kFirst) +
                  " failed: converting the GIF: gif2png ended with status 1; "
                  "its own message says why\n");
  }
  {
    // The converter says it succeeded, and wrote nothing: the old PNG
    // stays as it is.
    LoopRun r;
    r.world.files[png] = "earlier";
    testing::install_tools(r.world, {.png_written = {false}});
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.world.files[png], "earlier");
    EXPECT_EQ(r.index_file(), direct_line(kSecond, "1.861531"));
    EXPECT_EQ(r.world.err, "tilegrab: tile " + std::string(kFirst) +
                               " failed: converting the GIF: gif2png wrote "
                               "no " +
                               png + "\n");
  }
  {
    // Rewritten, though the contents are the same: this run's PNG.
    LoopRun r;
    r.world.files[png] = "PNG";
    testing::install_tools(r.world, {});
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.index_file(), direct_line(kFirst, "1.000000") +
                                  direct_line(kSecond, "1.861531"));
  }
}

// A program gone from PATH after its first start fails the tile it was
// started for, and the run goes on.
TEST(FetchLoop, AProgramGoneAfterItsFirstStartFailsItsTile) {
  const struct {
    testing::ToolPlan plan;
    std::string printed;
    std::string reason;
  } cases[] = {
      {{.wget = {exited(0), not_found()}},
       download_problem(),
       "fetching the image: wget was not found on PATH, or could not be run"},
      {{.gif2png = {exited(0), not_found()}},
       "*** No maps/" + std::string(kSecond) +
           ".png after the conversion; check that gif2png is installed and "
           "can read and write the maps directory.\n",
       "converting the GIF: gif2png was not found on PATH, or could not be "
       "run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    LoopRun r;
    testing::install_tools(r.world, c.plan);
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.world.out, c.printed);
    EXPECT_EQ(r.world.err, "tilegrab: tile " + std::string(kSecond) +
                               " failed: " + c.reason + "\n");
    EXPECT_EQ(r.index_file(), direct_line(kFirst, "1.000000"));
  }
}

// A program on PATH that the system will not run ends the run at its first
// start, as one that cannot be started does, with the system's reason; its
// tile is not indexed, so that --resume fetches it.  An emulator's failed
// exec is only the child's status 127: at a first start, the same.
TEST(FetchLoop, AProgramThatCannotRunEndsTheRunAtItsFirstStart) {
  const std::string gif2png_message =
      "Can't execute gif2png. Check is gif2png utility available and is "
      "download directory exist and readable/writable.\n";
  const std::string status_127 =
      "it ended at once with status 127, as a program the system cannot run "
      "does (built for another platform?)";
  const struct {
    testing::ToolPlan plan;
    int status;
    std::string printed;
    std::string why;
    std::string indexed;
  } cases[] = {
      {{.wget = {cannot_run(ENOEXEC)}},
       2,
       kCantExecuteWget,
       "wget could not be run (Exec format error: built for another "
       "platform?)",
       ""},
      {{.wget = {not_found()}},
       2,
       kCantExecuteWget,
       "wget could not be run (" + status_127 + ")",
       ""},
      {{.gif2png = {cannot_run(EACCES)}},
       3,
       gif2png_message,
       "gif2png could not be run (Permission denied: no permission to run it "
       "(its mode, or a file system mounted noexec?))",
       ""},
      {{.gif2png = {not_found()}},
       3,
       gif2png_message,
       "gif2png could not be run (" + status_127 + ")",
       ""},
      // Refused by the system at a later start: the same.
      {{.gif2png = {exited(0), cannot_run(ENOENT)}},
       3,
       gif2png_message,
       "gif2png could not be run (No such file or directory: its interpreter "
       "or loader is missing (a script's #! line, or a program built for "
       "another platform?))",
       direct_line(kFirst, "1.000000")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    LoopRun r;
    testing::install_tools(r.world, c.plan);
    EXPECT_EQ(r.run(), c.status);
    EXPECT_EQ(r.world.out, c.printed);
    EXPECT_EQ(r.world.err, "tilegrab: " + c.why +
                               "; replace or mend it, then go on with "
                               "--resume.\n");
    EXPECT_EQ(r.index_file(), c.indexed);
    EXPECT_FALSE(
        r.index->append_line("FRITZ x.png 1 1 1 0.000000 0.000000\r\n"));
  }
}

TEST(FetchLoop, DownloadThatCannotStartEndsTheRunWithTwo) {
  LoopRun r;
  r.world.files["maps/maps.txt"] = "earlier\r\n";
  testing::install_tools(r.world, {.wget = {not_started()}});
  EXPECT_EQ(r.run(), 2);
  EXPECT_EQ(r.world.out, kCantExecuteWget);
  EXPECT_EQ(r.index_file(), "earlier\r\n");
  std::vector<std::string> prints;
  for (const std::string& event : r.world.events)
    if (event.starts_with("print:")) prints.push_back(event);
  EXPECT_EQ(prints,
            std::vector<std::string>{"print:" + std::string(kCantExecuteWget)});
  EXPECT_EQ(r.world.err, "");
  EXPECT_EQ(r.world.slept, 0.0);
  // Closed: nothing more reaches it.
  EXPECT_FALSE(r.index->append_line("FRITZ x.png 1 1 1 0.000000 0.000000\r\n"));
}

TEST(FetchLoop, ConverterThatCannotStartEndsTheRunWithThree) {
  LoopRun r;
  testing::install_tools(r.world, {.gif2png = {exited(0), not_started()}});
  EXPECT_EQ(r.run(), 3);
  EXPECT_EQ(r.world.out,
            "Can't execute gif2png. Check is gif2png utility available and is "
            "download directory exist and readable/writable.\n");
  // The first tile's line stays; the source is not closed.
  EXPECT_EQ(r.index_file(), direct_line(kFirst, "1.000000"));
  EXPECT_EQ(r.world.slept, 1.0);
  EXPECT_EQ(
      std::count(r.world.events.begin(), r.world.events.end(), "source:close"),
      0);
  EXPECT_FALSE(r.index->append_line("FRITZ x.png 1 1 1 0.000000 0.000000\r\n"));
}

// A signal ends the run from inside the world, as PosixPrograms does: the
// GIF the download was writing goes, and the source cleans up as at a
// normal end.
TEST(FetchLoop, SignalDuringADownloadCleansUp) {
  const std::string gif = kWork + kSecond + ".gif";
  LoopRun r;
  testing::install_tools(r.world, {});
  auto tools = r.world.on_run;
  r.world.on_run = [&, tools](const std::vector<std::string>& argv) {
    if (r.world.runs.size() < 3) return tools(argv);
    r.world.files[gif] = "GIF8";
    end_run(ExitStatus::kInterrupted);
  };
  EXPECT_EQ(r.run(), 130);
  EXPECT_EQ(r.world.files.count(gif), 0u);
  EXPECT_EQ(r.world.events.back(), "source:close");
  EXPECT_EQ(r.index_file(), direct_line(kFirst, "1.000000"));
}

// The progress line is up while a quiet download runs, and off the
// terminal while a program runs that may print there.
TEST(FetchLoop, ProgressLineAroundThePrograms) {
  for (bool talking : {false, true}) {
    SCOPED_TRACE(talking ? "wget talks" : "wget is quiet");
    LoopRun r;
    if (talking) {
      r.settings.quiet_downloads = false;
      r.source_settings.wget.verbosity.clear();
    }
    testing::install_tools(r.world, {.gif2png = {exited(1)}});
    Progress progress(r.world, r.world, ProgressStyle::kInPlace, 2);
    EXPECT_EQ(r.run(&progress), 1);
    std::string first = "status:tile 1/2 " + std::string(kFirst) + ", ";
    std::string second = "status:tile 2/2 " + std::string(kSecond) + ", ";
    std::vector<std::string> expected = {"source:open", first + "0 failed"};
    if (talking) expected.push_back("status:");
    expected.insert(expected.end(), {"run:wget", "status:", "run:gif2png"});
    // The first tile's failure: its line, then the line with the count.
    expected.insert(expected.end(),
                    {"print:*** No maps/" + std::string(kFirst) +
                         ".png after the conversion; check that gif2png is "
                         "installed and can read and write the maps "
                         "directory.\n",
                     "error:" + r.world.err, first + "1 failed", "sleep:1",
                     second + "1 failed, about 1s left"});
    if (talking) expected.push_back("status:");
    expected.insert(expected.end(), {"run:wget", "status:", "run:gif2png",
                                     second + "1 failed, about 1s left",
                                     "sleep:1", "source:close"});
    EXPECT_EQ(r.world.events, expected);
  }
}

// A resumed run leaves alone the tile indexed with its PNG in place,
// fetches the one whose PNG is gone without indexing it twice, and the one
// not indexed as usual.
TEST(FetchLoop, ResumedRun) {
  const std::string first = direct_line(kFirst, "1.000000");
  const std::string second = direct_line(kSecond, "1.861531");
  const struct {
    const char* what;
    std::string index;
    bool first_png;
    std::vector<std::string> events;  // after the source's opening
    std::string index_after;
    int skipped;
  } cases[] = {
      {"first indexed with its PNG",
       first,
       true,
       {"run:wget", "run:gif2png", "sleep:1"},
       first + second,
       1},
      {"first indexed, its PNG gone",
       first,
       false,
       {"run:wget", "run:gif2png", "sleep:1", "run:wget", "run:gif2png",
        "sleep:1"},
       first + second,
       0},
      {"both indexed with their PNGs",
       "x\r\n" + second + first,
       true,
       {},
       "x\r\n" + second + first,
       2},
      {"nothing indexed",
       "",
       true,
       {"run:wget", "run:gif2png", "sleep:1", "run:wget", "run:gif2png",
        "sleep:1"},
       first + second,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopRun r;
    r.world.files["maps/maps.txt"] = c.index;
    if (c.first_png) r.world.files[std::string("maps/") + kFirst + ".png"];
    if (c.skipped == 2) r.world.files[std::string("maps/") + kSecond + ".png"];
    testing::install_tools(r.world, {});
    Resume resume(c.index);
    Progress progress(r.world, r.world, ProgressStyle::kLines, 2);
    EXPECT_EQ(r.run(&progress, &resume), 0);
    std::vector<std::string> events;
    for (const std::string& event : r.world.events)
      if (event.starts_with("run:") || event.starts_with("sleep:"))
        events.push_back(event);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(r.index_file(), c.index_after);
    EXPECT_EQ(resume.skipped(), c.skipped);
    // Skipped tiles count in the progress, but show no line.
    std::size_t lines =
        std::count(r.world.err.begin(), r.world.err.end(), '\n');
    EXPECT_EQ(lines, 2u - static_cast<std::size_t>(c.skipped));
  }
}

TEST(FetchLoop, IndexWriteFailureCountsTheTile) {
  LoopRun r;
  r.world.unwritable.insert("maps/maps.txt");
  testing::install_tools(r.world, {});
  EXPECT_EQ(r.run(), 2);
  std::string failed = std::string("*** Can't write the line of ") + kFirst +
                       ".png to maps/maps.txt; check the free space and "
                       "permissions there.\n";
  EXPECT_EQ(r.world.out.substr(0, failed.size()), failed);
}

// A stop asked for during a tile (SIGINT, SIGTERM) ends the walk before
// the next tile; the lines written so far stay whole, and the source is
// closed as at any other end but the fatal ones.
TEST(FetchLoop, StopAskedForEndsTheWalkBetweenTiles) {
  LoopRun r;
  testing::install_tools(r.world, {});
  auto convert = r.world.on_run;
  r.world.on_run = [&r, convert](const std::vector<std::string>& argv) {
    if (argv[0] == "gif2png") r.world.stop_signal = SIGINT;
    return convert(argv);
  };
  EXPECT_EQ(r.run(), 130);
  EXPECT_EQ(r.world.out, "\n*** Interrupted.\n");
  EXPECT_EQ(r.index_file(), direct_line(kFirst, "1.000000"));
  std::vector<std::string> expected = {"source:open",
                                       "run:wget",
                                       "run:gif2png",
                                       "sleep:1",
                                       "print:\n*** Interrupted.\n",
                                       "source:close"};
  EXPECT_EQ(r.world.events, expected);
}

// A stop during the conversion (the world ends the run once the program
// has been ended) leaves no GIF in the maps directory, as one during the
// download does.
TEST(FetchLoop, AnInterruptedConversionLeavesNoGif) {
  for (const char* program : {"wget", "gif2png"}) {
    SCOPED_TRACE(program);
    LoopRun r;
    testing::install_tools(r.world, {});
    auto tools = r.world.on_run;
    r.world.on_run = [&r, tools,
                      program](const std::vector<std::string>& argv) {
      if (argv[0] != program) return tools(argv);
      // The GIF is there, whole or in part, when the stop comes.
      r.world.put(kWork + kFirst + ".gif", "GIF8");
      r.world.stop_signal = SIGINT;
      end_run(ExitStatus::kInterrupted);
    };
    EXPECT_EQ(r.run(), 130);
    EXPECT_EQ(r.world.files.count(kWork + kFirst + ".gif"), 0u);
    EXPECT_EQ(r.index_file(), "");
  }
}

// A resumed run that passes over indexed tiles starts no program and
// does not pause, so nothing else would notice a stop there: it ends the
// walk before the first tile all the same, through the usual end.
TEST(FetchLoop, StopAskedForWhileResumedTilesArePassedOver) {
  const struct {
    int signal;
    int status;
    const char* message;
  } cases[] = {
      {SIGINT, 130, "\n*** Interrupted.\n"},
      {SIGTERM, 143, "\n*** Terminated.\n"},
  };
  const std::string both =
      direct_line(kFirst, "1.000000") + direct_line(kSecond, "1.861531");
  for (const auto& c : cases) {
    LoopRun r;
    r.world.files["maps/maps.txt"] = both;
    r.world.files[std::string("maps/") + kFirst + ".png"];
    r.world.files[std::string("maps/") + kSecond + ".png"];
    testing::install_tools(r.world, {});
    Resume resume(both);
    r.world.stop_signal = c.signal;
    EXPECT_EQ(r.run(nullptr, &resume), c.status);
    EXPECT_EQ(resume.skipped(), 0);
    std::vector<std::string> expected = {
        "source:open", std::string("print:") + c.message, "source:close"};
    EXPECT_EQ(r.world.events, expected);
    EXPECT_EQ(r.index_file(), both);
  }
}

TEST(FetchLoop, GridWithoutTilesStillOpensAndClosesTheSource) {
  LoopRun r;
  r.plan.tiles.clear();
  testing::install_tools(r.world, {});
  EXPECT_EQ(r.run(), 0);
  EXPECT_TRUE(r.world.runs.empty());
  EXPECT_EQ(r.world.out, "");
  EXPECT_EQ(r.index_file(), "");
  EXPECT_EQ(r.world.events,
            (std::vector<std::string>{"source:open", "source:close"}));
}

}  // namespace
}  // namespace tilegrab

namespace tilegrab {
namespace {

// A missing program is found before the first download, and ends the run
// as one that cannot be started does: no tile is tried.
TEST(FetchLoop, AProgramMissingFromPathEndsTheRunBeforeTheFirstTile) {
  const struct {
    const char* missing;
    std::string message;
    int status;
  } cases[] = {
      {"wget", kCantExecuteWget, 2},
      {"gif2png",
       "Can't execute gif2png. Check is gif2png utility available and is "
       "download directory exist and readable/writable.\n",
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    LoopRun r;
    testing::install_tools(r.world, {});
    r.world.missing_programs.insert(c.missing);
    EXPECT_EQ(r.run(), c.status);
    EXPECT_TRUE(r.world.runs.empty());
    EXPECT_EQ(r.world.out, c.message);
    EXPECT_EQ(r.world.err, std::string("tilegrab: ") + c.missing +
                               " was not found on PATH (or is not "
                               "executable); install it or add its directory "
                               "to PATH.\n");
    EXPECT_EQ(r.world.slept, 0.0);
  }
}

// Nothing to fetch (a resumed run that skips every tile, or no tile at
// all) looks for no program.
TEST(FetchLoop, NoDownloadLooksForNoProgram) {
  LoopRun r;
  r.plan.tiles.clear();
  testing::install_tools(r.world, {});
  r.world.missing_programs = {"wget", "gif2png"};
  EXPECT_EQ(r.run(), 0);
  EXPECT_EQ(r.world.err, "");
}

// Twelve tiles in a row of the same plan.
void twelve_tiles(ScalePlan& plan) {
  plan.tiles.clear();
  for (int i = 0; i < 12; ++i) plan.tiles.push_back({47.0, 1.0 + i * 0.5});
}

std::size_t lines_with(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + 1))
    ++n;
  return n;
}

TEST(FetchLoop, TenTilesFailedAlikeAreNamedOnceAndTheRunGoesOn) {
  LoopRun r;
  twelve_tiles(r.plan);
  testing::install_tools(r.world,
                         {.wget = std::vector<CommandStatus>(12, exited(4))});
  EXPECT_EQ(r.run(), 12);
  EXPECT_EQ(r.world.runs.size(), 12u);  // the run went on to the end
  const std::string said =
      "tilegrab: the last 10 tiles all failed for the same cause (fetching "
      "the image: wget ended with status 4: a network failure (the server or "
      "the proxy cannot be reached)); the map service may be down or "
      "refusing, or the network gone: try again later with --resume.\n";
  EXPECT_EQ(lines_with(r.world.err, said), 1u);
  // After the tenth tile's own line, before the eleventh's.
  std::size_t at = r.world.err.find(said);
  EXPECT_EQ(lines_with(r.world.err.substr(0, at), " failed: "), 10u);
}

TEST(FetchLoop, ASuccessOrAnotherCauseStartsTheCountAgain) {
  // Nine network failures, one tile done, nine more, then a server error.
  std::vector<CommandStatus> wget(9, exited(4));
  wget.push_back({});
  wget.insert(wget.end(), 9, exited(4));
  wget.push_back(exited(8));
  LoopRun r;
  r.plan.tiles.clear();
  for (int i = 0; i < 20; ++i) r.plan.tiles.push_back({47.0, 1.0 + i * 0.5});
  testing::install_tools(r.world, {.wget = wget});
  EXPECT_EQ(r.run(), 19);
  EXPECT_EQ(lines_with(r.world.err, "all failed for the same cause"), 0u);
}

// What the service sent is checked before it is indexed: the PNG must be
// the size asked for, and a GIF that is not one whole image is fetched
// once more.
TEST(FetchLoop, OnlyTheImageAskedForIsIndexed) {
  const std::string gif = testing::small_gif();
  const std::string spliced = gif.substr(0, 30) + gif;
  const struct {
    const char* what;
    ToolPlan plan;
    std::size_t first_tile_wgets;
    std::string reason;  // empty: the first tile is indexed
  } cases[] = {
      {"another size",
       {.png_width = 900, .png_height = 900},
       1,
       "the service sent a 900x900 image, not the 1332x1332 one asked for"},
      {"wider only",
       {.png_width = 1333, .png_height = 1332},
       1,
       "the service sent a 1333x1332 image, not the 1332x1332 one asked for"},
      {"spliced, then whole", {.images = {spliced, gif}}, 2, ""},
      {"junk after the trailer, then whole",
       {.images = {gif + "junk", gif}},
       2,
       ""},
      {"spliced twice",
       {.images = {spliced, spliced}},
       2,
       "the image fetched twice was not one whole GIF (joined from two "
       "downloads, cut short, or with more after its end)"},
      {"an error page",
       {.images = {"<html>busy</html>", "<html>busy</html>"}},
       2,
       "the image fetched twice was not one whole GIF (joined from two "
       "downloads, cut short, or with more after its end)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopRun r;
    r.settings.no_pause = true;
    testing::install_tools(r.world, c.plan);
    bool indexed = c.reason.empty();
    // The second tile gets what the plan gives beyond its lists.
    bool second_indexed = c.plan.png_width == 0;
    EXPECT_EQ(r.run(), (indexed ? 0 : 1) + (second_indexed ? 0 : 1));
    std::size_t wgets = 0;
    for (const std::vector<std::string>& argv : r.world.runs)
      if (testing::output_of(argv).ends_with(std::string(kFirst) + ".gif"))
        ++wgets;
    EXPECT_EQ(wgets, c.first_tile_wgets);
    std::string first_png = std::string("maps/") + kFirst + ".png";
    EXPECT_EQ(r.world.files.count(first_png), indexed ? 1u : 0u);
    EXPECT_EQ(r.index_file().starts_with(direct_line(kFirst, "1.000000")),
              indexed);
    if (!indexed) {
      EXPECT_TRUE(r.world.err.starts_with("tilegrab: tile " +
                                          std::string(kFirst) +
                                          " failed: " + c.reason + "\n"))
          << r.world.err;
    }
    // No GIF or PNG is left in the working directory.
    EXPECT_EQ(r.world.directory_names(kWork), std::vector<std::string>{});
  }
}

// Each download runs within the tile's time and the image's size bound;
// one stopped by either fails the tile with its reason.
TEST(FetchLoop, DownloadsAreBounded) {
  const struct {
    CommandStatus::Outcome outcome;
    std::string reason;
  } cases[] = {
      {CommandStatus::kTimedOut,
       "fetching the image: the tile's time (--tile-timeout) ran out; wget "
       "was stopped"},
      {CommandStatus::kTooLarge,
       "the image grew beyond 67108864 bytes, more than a map service sends "
       "for one tile; wget was "
       "stopped"},
  };
  for (const auto& c : cases) {
    LoopRun r;
    r.settings.tile_timeout_seconds = 30;
    r.world.clock = 100.0;
    testing::install_tools(r.world, {.wget = {{c.outcome, 128 + SIGTERM}}});
    EXPECT_EQ(r.run(), 1);
    EXPECT_EQ(r.world.err, "tilegrab: tile " + std::string(kFirst) +
                               " failed: " + c.reason + "\n");
    EXPECT_EQ(r.world.out, download_problem());
    ASSERT_GE(r.world.limits.size(), 2u);
    EXPECT_EQ(r.world.limits[0].deadline, 130.0);
    EXPECT_EQ(r.world.limits[0].watched_path, std::string(kFirst) + ".gif");
    EXPECT_EQ(r.world.run_directories[0], kWork);
    EXPECT_EQ(r.world.limits[0].watched_limit, kImageSizeLimit);
    // The converter is not bounded.
    ASSERT_EQ(r.world.runs[2][0], "gif2png");
    EXPECT_EQ(r.world.limits[2].deadline, 0.0);
    EXPECT_EQ(r.world.limits[2].watched_path, "");
  }
}

// The maps directory replaced during the run (removed and made anew, or
// moved aside and another put at its path): nothing of the run goes into
// the one its path names now, and the run ends with 21 and one line
// before anything more is done; whether another run holds the new one
// changes nothing.
TEST(FetchLoop, ReplacedMapsDirectoryEndsTheRun) {
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "another run holds the new one" : "free");
    LoopRun r;
    r.lock = std::make_unique<MapsLock>(r.settings.maps_dir,
                                        r.index->directory(), r.world, r.world);
    ASSERT_TRUE(r.lock->held());
    testing::install_tools(r.world, {});
    auto tools = r.world.on_run;
    r.world.on_run = [&, tools](const std::vector<std::string>& argv) {
      CommandStatus status = tools(argv);
      // While the first tile is converted, another program replaces the
      // maps directory; perhaps a second run locks the new one.
      if (argv[0] == "gif2png" && r.world.runs.size() == 2) {
        r.world.renew_directory("maps");
        if (taken) r.world.locked_elsewhere.insert("maps");
      }
      return status;
    };
    int status = r.run();
    EXPECT_EQ(status, static_cast<int>(ExitStatus::kMapsDirectoryInUse));
    EXPECT_EQ(r.world.runs.size(), 2u);
    // The new directory holds nothing of the run's.
    EXPECT_EQ(r.world.directory_names("maps"), std::vector<std::string>{});
    // The first tile lost its working directory with the old one; the
    // next tile does not start.
    EXPECT_EQ(r.world.err,
              "tilegrab: tile m198-47.0000-1.0000 failed: converting the GIF: "
              "gif2png wrote no maps/m198-47.0000-1.0000.png\n"
              "tilegrab: maps/ is no longer the directory this run started "
              "in (it was moved or replaced during the run); ending here, so "
              "that no tile goes elsewhere: run again with --resume.\n");
  }
}

}  // namespace
}  // namespace tilegrab
