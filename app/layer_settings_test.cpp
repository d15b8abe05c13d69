#include "app/layer_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/driver.h"
#include "app/options.h"
#include "editions/edition.h"
#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

// The request a command line leaves, read as a run reads it.
RunRequest request_of(const Edition& edition,
                      const std::vector<std::string>& args) {
  // The program's name fills slot 0, because parse_options() starts reading at index 1.
  std::vector<const char*> argv{"tilegrab"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  RunRequest request = start_request(edition);
  testing::FakeWorld world;
  // A table row that the parser refuses fails here, and the request then holds only what was read
  // before the refusal.
  EXPECT_EQ(testing::ended_with([&] {
              parse_options(static_cast<int>(argv.size()), argv.data(), edition,
                            request, world);
            }),
            testing::kReturned);
  return request;
}

// Each option the fetch loop and the image source read reaches their
// settings, and only there.
TEST(LayerSettings, OptionsReachTheLoopAndTheSource) {
  // The rows list fields in declaration order: for the loop, directory, prefix, quiet downloads
  // and no pause. With "-c -nv" the verbosity stays "-q", yet quiet downloads is false, because
  // any word of the user's may make wget print.
  const struct {
    const Edition* edition;
    std::vector<std::string> args;
    FetchSettings fetch;
    SourceSettings source;
  } cases[] = {
      {&direct_edition(),
       {},
       {"maps/", "m", true, false},
       {"maps/", {"-q", ""}, false, ""}},
      {&direct_edition(),
       {"-md", "/tmp/x", "-P", "t", "-p"},
       {"/tmp/x/", "t", true, true},
       {"/tmp/x/", {"-q", ""}, false, ""}},
      // wget told to talk, or given words of the user's, may print over
      // the progress line.
      {&direct_edition(),
       {"-v"},
       {"maps/", "m", false, false},
       {"maps/", {"", ""}, false, ""}},
      {&direct_edition(),
       {"-c", "-nv", "-C", "--no-proxy"},
       {"maps/", "m", false, false},
       {"maps/", {"-q", "-nv --no-proxy "}, false, ""}},
      {&direct_edition(),
       {"-wld"},
       {"maps/", "m", true, false},
       {"maps/", {"-q", ""}, true, ""}},
      {&scrape_edition(),
       {},
       {"maps/", "m", true, false},
       {"maps/",
        {"-q", ""},
        false,
        std::string(scrape_edition().default_signature)}},
      {&scrape_edition(),
       {"-si", "<img src=\""},
       {"maps/", "m", true, false},
       {"maps/", {"-q", ""}, false, "<img src=\""}},
  };
  for (const auto& c : cases) {
    // The trace spells out the edition and its arguments, so a failure names its row.
    std::string trace = std::string(c.edition->name);
    for (const std::string& a : c.args) trace += " " + a;
    SCOPED_TRACE(trace);
    const RunRequest request = request_of(*c.edition, c.args);
    const FetchSettings fetch = fetch_settings(request);
    EXPECT_EQ(fetch.maps_dir, c.fetch.maps_dir);
    EXPECT_EQ(fetch.tile_prefix, c.fetch.tile_prefix);
    EXPECT_EQ(fetch.quiet_downloads, c.fetch.quiet_downloads);
    EXPECT_EQ(fetch.no_pause, c.fetch.no_pause);
    const SourceSettings source = source_settings(request);
    EXPECT_EQ(source.maps_dir, c.source.maps_dir);
    EXPECT_EQ(source.wget.verbosity, c.source.wget.verbosity);
    EXPECT_EQ(source.wget.extra_args, c.source.wget.extra_args);
    EXPECT_EQ(source.world_map, c.source.world_map);
    EXPECT_EQ(source.signature, c.source.signature);
  }
}

// wget follows redirects only after --allow-redirects; both the commands
// and the failures' reasons are told.
TEST(LayerSettings, RedirectsFollowedOnlyWhenAllowed) {
  for (bool allowed : {false, true}) {
    std::vector<std::string> args;
    if (allowed) args.push_back("--allow-redirects");
    const RunRequest request = request_of(direct_edition(), args);
    EXPECT_EQ(source_settings(request).wget.follow_redirects, allowed);
    EXPECT_EQ(fetch_settings(request).redirects_followed, allowed);
  }
}

// The line that ends a run whose wget cannot parse its options names the
// -c and -C words, each on one line, or else wget's configuration files.
TEST(LayerSettings, WgetOptionsRefusedNamesTheWords) {
  const std::string start =
      "tilegrab: wget cannot parse its options (its status 2), so every tile "
      "would fail alike; ";
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"-c", "-T"}, start + "check the -c and -C words it was given: -T.\n"},
      {{"-c", "-T", "-C", "300", "-c", std::string("a\x1b") + "b"},
       start + "check the -c and -C words it was given: -T 300 a\\x1bb.\n"},
      {{},
       start + "no -c or -C word was given: check its configuration files "
               "(~/.wgetrc, /etc/wgetrc).\n"},
  };
  for (const auto& c : cases) {
    const RunRequest request = request_of(direct_edition(), c.args);
    EXPECT_EQ(fetch_settings(request).wget_options_refused, c.line);
  }
}

// The terminal makes no difference for kNever; for the other two choices it decides between
// redrawing in place and the fallback, lines or nothing.
TEST(LayerSettings, ProgressStyleByChoiceAndTerminal) {
  const struct {
    ProgressChoice choice;
    bool terminal;
    ProgressStyle style;
  } cases[] = {
      {ProgressChoice::kWhereTerminal, true, ProgressStyle::kInPlace},
      {ProgressChoice::kWhereTerminal, false, ProgressStyle::kNone},
      {ProgressChoice::kAlways, true, ProgressStyle::kInPlace},
      {ProgressChoice::kAlways, false, ProgressStyle::kLines},
      {ProgressChoice::kNever, true, ProgressStyle::kNone},
      {ProgressChoice::kNever, false, ProgressStyle::kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(progress_style(c.choice, c.terminal), c.style);
}

}  // namespace
}  // namespace tilegrab
