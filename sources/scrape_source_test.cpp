/*
 * Tests the two-step image source at three levels, on an in-memory world that stands in for files,
 * programs and clock. The address cutter is checked alone on page texts. Then a single tile is
 * completed from a page file placed by hand, which shows the image command, the console line and
 * the failure reason. Last, the real fetch loop drives the source over two tiles, which shows the
 * order of requests, the pause between them and when the page file goes away. The fixtures hold
 * the objects the source refers to, so the order of their members matters.
 */
#include "sources/scrape_source.h"

#include <gtest/gtest.h>

#include "build_settings.h"
#include "fetch/fetch_loop.h"
#include "geo/tile_plan.h"
#include "tests/ended_with.h"
#include "tests/fetch_test_support.h"

namespace tilegrab {
namespace {

using testing::FakeWorld;
using Words = std::vector<std::string>;

// Starts with the double quote that opens the address in a page. The cutter drops a match's first
// character, so substr(1) of this is how an expected address begins.
const std::string kSignature =
    std::string("\"http://") + build::kImageHost + "/cs/";

// One page text with the signature to look for; the address stays empty unless the result is
// kFound.
struct CutCase {
  const char* what;
  std::string page;
  std::string signature;
  ImageAddress::Result result;
  std::string address;
};

TEST(CutImageAddress, Cases) {
  const std::string sig = kSignature;
  const std::string addr = sig.substr(1);
  // Strings with a zero byte are built with an explicit length, since a plain literal would end
  // there: 13 is the zero byte plus the marker's 12 characters. An empty signature matches at
  // position 0, so the address begins at 1: that is past the end of an empty page, and in the last
  // case it drops the x.
  const std::vector<CutCase> cases = {
      {"marker rewritten", "<img src=" + sig + "a_W500H300.gif\">", sig,
       ImageAddress::kFound, addr + "a_W900H900.gif"},
      {"first match counts", sig + "1W500H300.gif\" " + sig + "2\"", sig,
       ImageAddress::kFound, addr + "1W900H900.gif"},
      {"marker beyond the quote", sig + "a.gif\" W500H300.gif", sig,
       ImageAddress::kFound, addr + "a.gif"},
      {"no signature", "<img src=\"http://elsewhere/W500H300.gif\">", sig,
       ImageAddress::kNoSignature, ""},
      {"signature behind a zero byte",
       std::string("x\0", 2) + sig + "W500H300.gif\"", sig,
       ImageAddress::kNoSignature, ""},
      {"case matters",
       "\"HTTP://" + std::string(build::kImageHost) + "/cs/W500H300.gif\"", sig,
       ImageAddress::kNoSignature, ""},
      {"first character dropped", "<a href=src/img/W500H300.gif\">", "src/",
       ImageAddress::kFound, "rc/img/W900H900.gif"},
      {"marker behind a zero byte",
       sig + "a.gif\"" + std::string("\0W500H300.gif", 13), sig,
       ImageAddress::kNoSizeMarker, ""},
      {"no marker", sig + "a.gif\"", sig, ImageAddress::kNoSizeMarker, ""},
      {"no closing quote", sig + "W500H300.gif", sig,
       ImageAddress::kNoClosingQuote, ""},
      {"empty signature, empty page", "", "", ImageAddress::kNoSizeMarker, ""},
      {"empty signature", "xW500H300.gif\"", "", ImageAddress::kFound,
       "W900H900.gif"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    ImageAddress cut = cut_image_address(c.page, c.signature);
    EXPECT_EQ(cut.result, c.result);
    EXPECT_EQ(cut.address, c.address);
  }
}

// The scrape edition's plan at the scale 300000 (900 pixels), over the
// borders given.
ScalePlan scrape_plan(const Borders& borders) {
  ScalePlan plan;
  plan.borders = borders;
  // Both scales are equal here, so the page address asks for 300000 and the tile names start with
  // m300.
  plan.snapped_scale = plan.actual_scale = 300000;
  plan.image_size = {900.0, 900.0};
  plan.lat_overlap_divider = plan.lon_overlap_divider = 10.0;
  plan.walk_steps = {0.44999999999999996, 0.5192307692307692, 10.0};
  // Dereferenced without a check, so the borders passed in have to be ones for which plan_tiles
  // returns a value.
  plan.tiles = *plan_tiles(borders, plan.walk_steps, kMaxPlannedTiles);
  return plan;
}

// One tile of the scrape edition at 47 N, 1 E and scale 300000.
struct ScrapeTile {
  // The source is made before the body sets the signature, yet it sees it: the context refers to
  // the fixture's settings and holds no copy. A test can therefore still change t.settings after
  // construction.
  ScrapeTile()
      : plan(scrape_plan({47, 1, 47, 1})),
        made(world),
        context{settings, plan, world, world, made.work},
        source(make_scrape_source(context)) {
    settings.signature = kSignature;
    source->source_open();
  }

  // The page the page command left behind, then the rest of the tile.
  bool complete(const std::string& page) {
    // Stands in for running the page command: the file goes straight to where the source reads it.
    // The working directory's path already ends in a slash.
    world.files[made.work.path() + "tmp.htm"] = page;
    return source->source_complete(tile, reason);
  }

  // Members are initialized in the order declared here, not in the order of the constructor's
  // list. The working directory needs the world, the context needs everything above it, and the
  // source needs the context, so moving one of them up would use an object before it exists.
  SourceSettings settings = testing::plain_source_settings();
  ScalePlan plan;
  FakeWorld world;
  // Where the downloads go: not the maps directory.
  testing::MadeWork made;
  SourceContext context;
  std::unique_ptr<ImageSource> source;
  Tile tile{47, 1, "m300-47.0000-1.0000"};
  std::string reason;  // why the tile failed
};

// The full command expected for the fixture's tile. The address is one word however odd its
// characters, and it stands behind the double dash.
Words image_command(const std::string& address) {
  return {"wget",
          "-nd",
          "-t",
          "7",
          "-T",
          "60",
          "--start-pos=0",
          "--max-redirect=0",
          "-q",
          "-O",
          "m300-47.0000-1.0000.gif",
          "--",
          address};
}

TEST(ScrapeSource, PageCommand) {
  ScrapeTile t;
  t.tile.deadline = 1234.5;
  Download page = t.source->source_command(t.tile);
  EXPECT_EQ(page.argv,
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0",
                   "--max-redirect=0", "-q", "-O", "tmp.htm",
                   std::string("http://") + build::kPageHost +
                       "/map/browse.cgi?lat=47.000000&lon=1.000000"
                       "&scale=300000&icon=x"}));
  // The page is bounded in time by the tile and in size by its own bound.
  EXPECT_EQ(page.limits.deadline, 1234.5);
  // A bare name, relative to the directory given in the same limits, just as wget gets it after
  // -O.
  EXPECT_EQ(page.limits.watched_path, "tmp.htm");
  EXPECT_EQ(page.limits.directory, &t.made.work.directory());
  EXPECT_EQ(page.limits.watched_limit, kPageSizeLimit);
  // source_command only describes the download; running it is left to the caller.
  EXPECT_TRUE(t.world.runs.empty());
}

TEST(ScrapeSource, ImageCommandCarriesTheRewrittenAddress) {
  ScrapeTile t;
  EXPECT_TRUE(t.complete("<html><img src=" + kSignature +
                         "tile?x=1&y=2_W500H300.gif\" alt=\"map\">"));
  // An assertion that stops the test, because the next check reads the first run.
  ASSERT_EQ(t.world.runs.size(), 1u);
  EXPECT_EQ(t.world.runs[0],
            image_command(kSignature.substr(1) + "tile?x=1&y=2_W900H900.gif"));
  EXPECT_EQ(t.world.out, "");
}

TEST(ScrapeSource, HostileAddressesReachWgetAsOneArgument) {
  // Each tail holds the size marker and no double quote, since a quote would end the address
  // early. Spaces, shell characters and line ends must all come through unchanged.
  const std::string tails[] = {
      "a b\tc_W500H300.gif",         "it's_W500H300.gif",
      "x;rm -rf ~;_W500H300.gif",    "a&b&&c|d>e_W500H300.gif",
      "$(touch pwned)_W500H300.gif", "`touch pwned`_W500H300.gif",
      "${HOME}*?[a]_W500H300.gif",   "W500H300.gif\\\n\r",
  };
  for (const std::string& tail : tails) {
    SCOPED_TRACE(tail);
    ScrapeTile t;
    EXPECT_TRUE(t.complete(kSignature + tail + "\">"));
    std::string address = kSignature.substr(1) + tail;
    std::size_t marker = address.find("W500H300.gif");
    // Marker and replacement are both 12 characters long, so the text behind the marker keeps its
    // place.
    address.replace(marker, 12, "W900H900.gif");
    EXPECT_EQ(t.world.runs, std::vector<Words>{image_command(address)});
  }
}

TEST(ScrapeSource, AddressThatLooksLikeAnOptionStaysTheAddress) {
  ScrapeTile t;
  // With a lone quote as signature the match is the quote before -O, and dropping it leaves an
  // address that begins with a dash.
  t.settings.signature = "\"";
  EXPECT_TRUE(t.complete("<img src=\"-O/etc/passwd_W500H300.gif\">"));
  EXPECT_EQ(t.world.runs,
            std::vector<Words>{image_command("-O/etc/passwd_W900H900.gif")});
}

TEST(ScrapeSource, SignatureOnlyBeyondTheLimit) {
  ScrapeTile t;
  // The signature ends at byte 40001, one past the 40000 that are read, so its last character is
  // cut off and it is not found.
  std::string page(kPageLimit - kSignature.size() + 1, ' ');
  EXPECT_FALSE(t.complete(page + kSignature + "W500H300.gif\""));
  EXPECT_EQ(t.world.out,
            "Fatal error no \"" + kSignature + "\" in the file.\n");
  EXPECT_TRUE(t.world.runs.empty());
  // One byte earlier it fits.
  ScrapeTile u;
  // The 13 are the marker's 12 characters and the closing quote. The page is then exactly 40000
  // bytes long, with the quote as the last byte read; one more space would lose it.
  std::string fits(kPageLimit - kSignature.size() - 13, ' ');
  EXPECT_TRUE(u.complete(fits + kSignature + "W500H300.gif\""));
}

// An absent page means that no file is written at all, which differs from an empty file. The
// console line and the reason are separate texts, and both are compared in full.
struct FailedTile {
  const char* what;
  std::optional<std::string> page;
  std::string printed;
  std::string reason;
};

TEST(ScrapeSource, TilesThatFailBeforeTheImage) {
  const std::vector<FailedTile> cases = {
      {"no page file", std::nullopt,
       "Fatal error: can't open downloaded file \"tmp.htm\"\n",
       "the map page could not be read back from "
       "maps/.tilegrab-work-100001/tmp.htm"},
      {"no signature", "<html></html>",
       "Fatal error no \"" + kSignature + "\" in the file.\n",
       "the map page holds no image address: no \"" + kSignature + "\" in it"},
      {"no size marker", kSignature + "a.gif\"",
       "Error no \"W500H300.gif\" after \"" + kSignature +
           "\" in the map page; the page's format has changed, no image to "
           "fetch.\n",
       "the map page holds no image address: no \"W500H300.gif\" after \"" +
           kSignature + "\""},
      {"no closing quote", kSignature + "W500H300.gif",
       "Error no closing double quote after \"" + kSignature +
           "\" in the map page; the page's format has changed, no image to "
           "fetch.\n",
       "the map page holds no image address: no closing double quote after "
       "\"" +
           kSignature + "\""},
  };
  for (const FailedTile& c : cases) {
    SCOPED_TRACE(c.what);
    ScrapeTile t;
    // complete() would create the file, so the case without a page calls the source directly.
    bool done = c.page ? t.complete(*c.page)
                       : t.source->source_complete(t.tile, t.reason);
    EXPECT_FALSE(done);
    EXPECT_EQ(t.world.out, c.printed);
    EXPECT_EQ(t.reason, c.reason);
    // Without an address no image request may go out.
    EXPECT_TRUE(t.world.runs.empty());
  }
}

TEST(ScrapeSource, FailedImageDownload) {
  // The ways the image command can fail here: wget ran and returned an error, was not found, or
  // had no process started for it.
  const struct {
    CommandStatus status;
    const char* reason;
  } cases[] = {
      {testing::exited(8),
       "fetching the image: wget ended with status 8: the server answered "
       "with an error, such as 404 Not Found or 500 Internal Server Error, or "
       "with a redirect, which is not followed without --allow-redirects"},
      {testing::not_found(),
       "fetching the image: wget was not found on PATH, or could not be run"},
      {testing::not_started(),
       "fetching the image: no process could be started for wget"},
  };
  for (const auto& c : cases) {
    ScrapeTile t;
    CommandStatus status = c.status;
    // Only the image command runs in this test, since the page was placed by hand, so the status
    // applies to that one run.
    t.world.on_run = [status](const Words&) { return status; };
    EXPECT_FALSE(t.complete(kSignature + "W500H300.gif\""));
    // The console line is the same for each status; only the reason tells them apart.
    EXPECT_EQ(t.world.out,
              "Error Can't download gif file (m300-47.0000-1.0000.gif) to "
              "target directoy (maps/)\n");
    EXPECT_EQ(t.reason, c.reason);
  }
}

TEST(ScrapeSource, ItsCommandFetchesThePage) {
  ScrapeTile t;
  // Overrides the default, "the image", which the direct source reports.
  EXPECT_EQ(t.source->command_fetches(), "the map page");
}

TEST(ScrapeSource, CloseRemovesThePageFileEvenWhenThereIsNone) {
  ScrapeTile t;
  t.source->source_close();
  // Compares the whole event list: the removal is requested without first looking for the file,
  // and neither the fixture's setup nor the open may log an event.
  EXPECT_EQ(t.world.events, Words{"remove:maps/.tilegrab-work-100001/tmp.htm"});
}

}  // namespace
}  // namespace tilegrab

namespace tilegrab {
namespace {

// The fetch loop with the scrape source: one row of two tiles at 47 N.
struct ScrapeLoop {
  // The order of the steps matters: the lock and the working directory use the directory held by
  // the opened index, and the source needs the finished working directory.
  ScrapeLoop() : plan(scrape_plan({47.0, 1.0, 47.5, 1.5})) {
    source_settings.signature = "\"http://i/cs/";
    settings.no_pause = true;
    world.directories.insert("maps");
    index = MapIndex::open(settings.maps_dir, world, world);
    lock = std::make_unique<MapsLock>(settings.maps_dir, index->directory(),
                                      world, world);
    work = std::make_unique<WorkDirectory>(settings.maps_dir,
                                           index->directory(), world);
    source = make_scrape_source({source_settings, plan, world, world, *work});
  }

  // Gives the number of failed tiles when the loop returns, or the exit status when the program
  // would have ended inside it. The -1 stays only if fetch_tiles never returned, and then the
  // status is given instead.
  int run() {
    int failures = -1;
    int status = testing::ended_with([&] {
      failures = fetch_tiles(
          {settings, plan, "no wget\n", progress, nullptr, *work, *lock},
          *source, *index, {world, world, world, world});
    });
    return status == testing::kReturned ? failures : status;
  }

  // The world is declared before the objects that are handed it, and so is destroyed after them.
  FetchSettings settings = testing::plain_fetch_settings();
  SourceSettings source_settings = testing::plain_source_settings();
  ScalePlan plan;
  FakeWorld world;
  Progress progress{world, world, ProgressStyle::kNone, 0};
  std::unique_ptr<MapIndex> index;
  std::unique_ptr<MapsLock> lock;
  std::unique_ptr<WorkDirectory> work;
  std::unique_ptr<ImageSource> source;
};

TEST(ScrapeSourceInTheLoop, PageRemovedAfterTheLastTile) {
  ScrapeLoop l;
  testing::install_tools(l.world, {.page = "\"http://i/cs/W500H300.gif\""});
  EXPECT_EQ(l.run(), 0);
  const std::string page = l.work->path() + "tmp.htm";
  EXPECT_EQ(page, "maps/.tilegrab-work-100001/tmp.htm");
  // Being the last event, the removal comes after both tiles are done and not between them.
  EXPECT_EQ(l.world.events.back(), "remove:" + page);
  EXPECT_EQ(l.world.runs.size(), 6u);  // page, image, conversion per tile
  EXPECT_EQ(l.world.files.count(page), 0u);
}

// The scrape edition asks twice per tile, for the page and then for the
// image; the pause counts from the end of the image's request, so the
// service gets a second between a tile's last request and the next
// tile's page, the conversion inside it.
TEST(ScrapeSourceInTheLoop, ASecondFromTheImageToTheNextPage) {
  // Conversions shorter than, equal to and longer than the one-second pause.
  for (double conversion : {0.0, 0.25, 1.0, 2.5}) {
    SCOPED_TRACE(conversion);
    ScrapeLoop l;
    l.settings.no_pause = false;
    testing::install_tools(l.world, {.page = "\"http://i/cs/W500H300.gif\""});
    std::vector<testing::Request> requests;
    // Each request takes half a second on the fake clock, and each conversion the time given.
    testing::take_time(l.world, {0.5, conversion}, requests);
    EXPECT_EQ(l.run(), 0);
    // Two requests per tile; conversions are not counted among them.
    ASSERT_EQ(requests.size(), 4u);
    const std::string page = l.work->path() + "tmp.htm";
    EXPECT_EQ(requests[0].output, page);
    EXPECT_EQ(requests[1].output, l.work->path() + "m300-47.0000-1.0000.gif");
    EXPECT_EQ(requests[2].output, page);
    // Page and image follow each other as they always did; from the
    // image to the next page at least a second.
    std::vector<double> gaps = testing::gaps_between(requests);
    EXPECT_EQ(gaps[0], 0.0);
    // The conversion uses up part of the second: after 0.25 s the loop waits another 0.75 s, and
    // after 2.5 s it does not wait at all.
    EXPECT_EQ(gaps[1], std::max(1.0, conversion));
    EXPECT_EQ(gaps[2], 0.0);
    // The last tile's second is waited out too: with a conversion of 0.25 s the clock ends at 2 *
    // (1 + 1) = 4, with 2.5 s at 2 * (1 + 2.5) = 7.
    EXPECT_DOUBLE_EQ(l.world.clock, 2 * (2 * 0.5 + std::max(1.0, conversion)));
  }
}

// The fatal exit skips the source's close; the page goes with the working
// directory at the end of the run.
TEST(ScrapeSourceInTheLoop, ConverterThatCannotStartLeavesThePageUntilTheEnd) {
  ScrapeLoop l;
  // The converter's results are used in turn: the first tile converts, and for the second no
  // process can be started.
  testing::install_tools(
      l.world, {.gif2png = {testing::exited(0), testing::not_started()},
                .page = "<img src=\"http://i/cs/W500H300.gif\">"});
  // An exit status and not a count of failures, as there are only two tiles.
  EXPECT_EQ(l.run(), 3);
  // The tile finished before the exit keeps its line in the index; the second tile has none.
  EXPECT_EQ(
      l.world.files["maps/maps.txt"],
      "FRITZ m300-47.0000-1.0000.png 300000 900 900 47.000000 1.000000\r\n");
  // The fixture's working directory object still exists at this point, so its contents have not
  // been cleared.
  EXPECT_EQ(l.world.files.count(l.work->path() + "tmp.htm"), 1u);
}

}  // namespace
}  // namespace tilegrab
