#include "fetch/fetch_loop.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "base/proxy_hint.h"
#include "fetch/fetch_test_support.h"
#include "tests/ended_with.h"

namespace tilegrab {
namespace {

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
      : plan(testing::one_row_plan(snapped)), source(request, world) {
    world.directories.insert("maps");
    index = MapIndex::open(request.maps_dir, world);
  }

  // The failure count, or the status the run ended with.
  int run() {
    int status = testing::ended_with([&] {
      failures =
          fetch_tiles({request, plan, kCantExecuteWget}, source, *index, world);
    });
    return status == testing::kReturned ? failures : status;
  }

  std::string index_file() { return world.files["maps/maps.txt"]; }

  RunRequest request;
  RunPlan plan;
  OrderedWorld world;
  testing::WgetSource source;
  std::unique_ptr<MapIndex> index;
  int failures = -1;
};

const char kFirst[] = "m198-47.0000-1.0000";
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
  std::vector<std::string> convert = {"gif2png", "-O", "-d",
                                      std::string("maps/") + kFirst + ".gif"};
  EXPECT_EQ(r.world.runs[1], convert);
  EXPECT_EQ(testing::output_of(r.world.runs[0]),
            std::string("maps/") + kFirst + ".gif");
}

TEST(FetchLoop, PoliteRunNeverSleeps) {
  LoopRun r;
  r.request.no_pause = true;
  testing::install_tools(r.world, {});
  EXPECT_EQ(r.run(), 0);
  EXPECT_EQ(r.world.slept, 0u);
  EXPECT_EQ(r.world.runs.size(), 4u);
}

// Every way the first tile can go wrong; the second tile always succeeds.
struct FailureCase {
  const char* what;
  ToolPlan plan;
  std::string printed;  // what the first tile prints
  bool first_indexed;
  std::vector<std::string> first_events;  // after the source's opening
};

TEST(FetchLoop, FailureTable) {
  const std::string png = std::string("maps/") + kFirst + ".png";
  const std::string no_png =
      "*** No " + png +
      " after the conversion; check that gif2png is installed and can read "
      "and write the maps directory.\n";
  const std::vector<FailureCase> cases = {
      {"download fails",
       {.wget = {exited(1)}},
       download_problem(),
       false,
       {"run:wget", "sleep:1"}},
      {"wget not found",
       {.wget = {not_found()}},
       download_problem(),
       false,
       {"run:wget", "sleep:1"}},
      {"wget killed",
       {.wget = {exited(128 + 9)}},
       download_problem(),
       false,
       {"run:wget", "sleep:1"}},
      {"converter fails but writes",
       {.gif2png = {exited(1)}, .png_written = {true}},
       "",
       true,
       {"run:wget", "run:gif2png", "sleep:1"}},
      {"converter fails",
       {.gif2png = {exited(1)}},
       no_png,
       false,
       {"run:wget", "run:gif2png", "sleep:1"}},
      {"converter not found",
       {.gif2png = {not_found()}},
       no_png,
       false,
       {"run:wget", "run:gif2png", "sleep:1"}},
      {"converter writes nothing",
       {.png_written = {false}},
       no_png,
       false,
       {"run:wget", "run:gif2png", "sleep:1"}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    LoopRun r;
    testing::install_tools(r.world, c.plan);
    int failed = c.first_indexed ? 0 : 1;
    EXPECT_EQ(r.run(), failed);
    EXPECT_EQ(r.world.out, c.printed);
    std::string second = direct_line(kSecond, "1.861531");
    EXPECT_EQ(r.index_file(), c.first_indexed
                                  ? direct_line(kFirst, "1.000000") + second
                                  : second);
    std::vector<std::string> first;
    for (const std::string& event : r.world.events)
      if (!event.starts_with("print:") && !event.starts_with("source:") &&
          first.size() < c.first_events.size())
        first.push_back(event);
    EXPECT_EQ(first, c.first_events);
  }
}

TEST(FetchLoop, DownloadThatCannotStartEndsTheRunWithTwo) {
  LoopRun r;
  r.world.files["maps/maps.txt"] = "earlier\r\n";
  testing::install_tools(r.world, {.wget = {not_started()}});
  EXPECT_EQ(r.run(), 2);
  EXPECT_EQ(r.world.out, kCantExecuteWget);
  EXPECT_EQ(r.index_file(), "earlier\r\n");
  EXPECT_EQ(r.world.events.back(), "print:" + std::string(kCantExecuteWget));
  EXPECT_EQ(r.world.slept, 0u);
  // Closed: nothing more reaches it.
  EXPECT_FALSE(r.index->append_line("x", 1, 1, 1, 0, 0));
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
  EXPECT_EQ(r.world.slept, 1u);
  EXPECT_EQ(
      std::count(r.world.events.begin(), r.world.events.end(), "source:close"),
      0);
  EXPECT_FALSE(r.index->append_line("x", 1, 1, 1, 0, 0));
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
// the next tile; the lines written so far stay whole.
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
  std::vector<std::string> expected = {"source:open", "run:wget", "run:gif2png",
                                       "sleep:1", "print:\n*** Interrupted.\n"};
  EXPECT_EQ(r.world.events, expected);
}

TEST(FetchLoop, GridWithoutTilesStillOpensAndClosesTheSource) {
  LoopRun r(1000);
  testing::install_tools(r.world, {});
  EXPECT_EQ(r.run(), 0);
  EXPECT_TRUE(r.world.runs.empty());
  EXPECT_EQ(r.world.out, "");
  EXPECT_EQ(r.index_file(), "");
  EXPECT_EQ(r.world.events,
            (std::vector<std::string>{"source:open", "source:close"}));
}

struct NameCase {
  const char* prefix;
  int scale;
  double lat, lon;
  const char* name;
};

TEST(TileName, PrefixThousandsAndCentre) {
  const NameCase cases[] = {
      {"m", 197500, 47, 1, "m198-47.0000-1.0000"},
      {"m", 592500, 47, 1, "m592-47.0000-1.0000"},
      {"m", 300000, 47, 1, "m300-47.0000-1.0000"},
      {"m", 300000, -33.8, -70.6, "m300--33.8000--70.6000"},
      {"m", 1500, 47, 1, "m2-47.0000-1.0000"},
      {"m", 2000, 47, 1, "m2-47.0000-1.0000"},
      {"m", 7500, 47, 1, "m8-47.0000-1.0000"},
      {"x", 47400000, 0.00005, -0.00004, "x47400-0.0001--0.0000"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(tile_name(c.prefix, c.scale, c.lat, c.lon), c.name);
}

TEST(TileName, LongNamesAreNeverCut) {
  std::string prefix(18, 'p');
  std::string name = tile_name(prefix, 2000000000, 1e20, -1e20);
  EXPECT_EQ(name, prefix +
                      "2000000-100000000000000000000.0000"
                      "--100000000000000000000.0000");
}

}  // namespace
}  // namespace tilegrab
