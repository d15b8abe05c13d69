#include "fetch/fetch_loop.h"

#include <gtest/gtest.h>

#include "core/proxy_hint.h"
#include "core/run_end.h"
#include "fetch/fetch_test_support.h"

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

// One row of two tiles at 47 N: 1 E and one longitude step east of it.
struct LoopRun {
  explicit LoopRun(const Edition& e, int snapped = 300000)
      : edition(e),
        settings(testing::planned_settings(e, 47.0, 1.0, 47.5, 1.5, snapped)),
        scale(e.actual_scale(snapped)) {
    world.directories.insert("maps");
    index = MapIndex::open(settings, world);
  }

  // The loop's status, or the status the run ended with.
  int run() {
    try {
      return run_fetch_loop(settings, edition, world, *index, scale);
    } catch (const RunEnded& end) {
      return end.status;
    }
  }

  std::string index_file() { return world.files["maps/maps.txt"]; }

  const Edition& edition;
  RunSettings settings;
  ActualScale scale;
  OrderedWorld world;
  std::unique_ptr<MapIndex> index;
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
  LoopRun r(direct_edition());
  testing::install_tools(r.world, {});
  EXPECT_EQ(r.run(), 0);
  std::vector<std::string> expected = {
      "run:wget", "run:gif2png",           "sleep:1", "run:wget", "run:gif2png",
      "sleep:1",  "print:\nFailcount: 0\n"};
  EXPECT_EQ(r.world.events, expected);
  EXPECT_EQ(r.index_file(),
            direct_line(kFirst, "1.000000") + direct_line(kSecond, "1.861531"));
  std::vector<std::string> convert = {"gif2png", "-O", "-d",
                                      std::string("maps/") + kFirst + ".gif"};
  EXPECT_EQ(r.world.runs[1], convert);
  EXPECT_EQ(r.world.runs[0][6], std::string("maps/") + kFirst + ".gif");
}

TEST(FetchLoop, PoliteRunNeverSleeps) {
  LoopRun r(direct_edition());
  r.settings._polite = true;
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
  std::vector<std::string> first_events;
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
    LoopRun r(direct_edition());
    testing::install_tools(r.world, c.plan);
    int failed = c.first_indexed ? 0 : 1;
    EXPECT_EQ(r.run(), failed ? 127 : 0);
    EXPECT_EQ(r.settings._failcount, failed);
    EXPECT_EQ(r.world.out,
              c.printed + "\nFailcount: " + std::to_string(failed) + "\n");
    std::string second = direct_line(kSecond, "1.861531");
    EXPECT_EQ(r.index_file(), c.first_indexed
                                  ? direct_line(kFirst, "1.000000") + second
                                  : second);
    std::vector<std::string> first;
    for (const std::string& event : r.world.events)
      if (!event.starts_with("print:") && first.size() < c.first_events.size())
        first.push_back(event);
    EXPECT_EQ(first, c.first_events);
  }
}

TEST(FetchLoop, DownloadThatCannotStartEndsTheRunWithTwo) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    SCOPED_TRACE(e->name);
    LoopRun r(*e);
    r.world.files["maps/maps.txt"] = "earlier\r\n";
    testing::install_tools(r.world, {.wget = {not_started()}});
    EXPECT_EQ(r.run(), 2);
    EXPECT_EQ(r.world.out, e->cant_execute_wget);
    EXPECT_EQ(r.settings._failcount, 1);
    EXPECT_EQ(r.index_file(), "earlier\r\n");
    EXPECT_EQ(r.world.events.back(),
              "print:" + std::string(e->cant_execute_wget));
    EXPECT_EQ(r.world.slept, 0u);
    // Closed: nothing more reaches it.
    EXPECT_FALSE(r.index->append_line("x", 1, 1, 1, 0, 0));
  }
}

TEST(FetchLoop, ConverterThatCannotStartEndsTheRunWithThree) {
  LoopRun r(scrape_edition());
  r.settings.signature = "\"http://i/cs/";
  testing::install_tools(r.world,
                         {.gif2png = {exited(0), not_started()},
                          .page = "<img src=\"http://i/cs/W500H300.gif\">"});
  EXPECT_EQ(r.run(), 3);
  EXPECT_EQ(r.world.out,
            "Can't execute gif2png. Check is gif2png utility available and is "
            "download directory exist and readable/writable.\n");
  EXPECT_EQ(r.settings._failcount, 1);
  // The first tile's line stays; the temporary page is left behind.
  EXPECT_EQ(
      r.index_file(),
      "FRITZ m300-47.0000-1.0000.png 300000 900 900 47.000000 1.000000\r\n");
  EXPECT_EQ(r.world.files.count("maps/tmp.htm"), 1u);
  EXPECT_EQ(r.world.slept, 1u);
}

TEST(FetchLoop, IndexWriteFailureCountsTheTile) {
  LoopRun r(direct_edition());
  r.world.unwritable.insert("maps/maps.txt");
  testing::install_tools(r.world, {});
  EXPECT_EQ(r.run(), 127);
  std::string failed = std::string("*** Can't write the line of ") + kFirst +
                       ".png to maps/maps.txt; check the free space and "
                       "permissions there.\n";
  EXPECT_EQ(r.world.out.substr(0, failed.size()), failed);
  EXPECT_EQ(r.settings._failcount, 2);
}

TEST(FetchLoop, GridWithoutTilesStillOpensAndClosesTheSource) {
  for (const Edition* e : {&direct_edition(), &scrape_edition()}) {
    SCOPED_TRACE(e->name);
    LoopRun r(*e, 1000);
    testing::install_tools(r.world, {});
    EXPECT_EQ(r.run(), 0);
    EXPECT_TRUE(r.world.runs.empty());
    EXPECT_EQ(r.world.out, "\nFailcount: 0\n");
    EXPECT_EQ(r.index_file(), "");
    bool removes = e == &scrape_edition();
    EXPECT_EQ(r.world.events.front() == "remove:maps/tmp.htm", removes);
  }
}

TEST(FetchLoop, ScrapeRunRemovesThePageBeforeTheReport) {
  LoopRun r(scrape_edition());
  r.settings._polite = true;
  r.settings.signature = "\"http://i/cs/";
  testing::install_tools(r.world, {.page = "\"http://i/cs/W500H300.gif\""});
  EXPECT_EQ(r.run(), 0);
  std::vector<std::string> tail(r.world.events.end() - 2, r.world.events.end());
  std::vector<std::string> expected = {"remove:maps/tmp.htm",
                                       "print:\nFailcount: 0\n"};
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(r.world.runs.size(), 6u);  // page, image, conversion per tile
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
