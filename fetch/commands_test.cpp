#include "fetch/commands.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

using Words = std::vector<std::string>;

// As a command line without -v or -c leaves them.
const WgetSettings kQuiet = {"-q", ""};

TEST(WgetPrefix, DefaultSettings) {
  WgetSettings s = kQuiet;
  EXPECT_EQ(wget_prefix(s, "maps/x.gif"),
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0",
                   "--max-redirect=0", "-q", "-O", "maps/x.gif"}));
}

// wget follows redirects to any host by itself; only --allow-redirects
// lets it.
TEST(WgetPrefix, RedirectsFollowedOnlyWhenAllowed) {
  WgetSettings s = kQuiet;
  s.follow_redirects = true;
  EXPECT_EQ(wget_prefix(s, "o"), (Words{"wget", "-nd", "-t", "7", "-T", "60",
                                        "--start-pos=0", "-q", "-O", "o"}));
}

TEST(WgetPrefix, NoEmptyWordForTheEmptiedVerbosity) {
  WgetSettings s = kQuiet;
  s.verbosity = "";
  EXPECT_EQ(wget_prefix(s, "o"),
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0",
                   "--max-redirect=0", "-O", "o"}));
}

TEST(WgetPrefix, EachAdditionalParameterIsOneWordAsItStands) {
  WgetSettings s = kQuiet;
  s.extra_args = "-nv --header=$(id) ' ";
  EXPECT_EQ(wget_prefix(s, "o"),
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0",
                   "--max-redirect=0", "-q", "-nv", "--header=$(id)", "'", "-O",
                   "o"}));
}

// A server that accepts and never answers holds a tile for a minute per
// try, not wget's quarter of an hour; a "-T" of the user's own comes later
// and so wins.
TEST(WgetPrefix, ReadTimeoutTheUserCanOverride) {
  WgetSettings s = kQuiet;
  s.extra_args = "-T 5 ";
  EXPECT_EQ(wget_prefix(s, "o"),
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0",
                   "--max-redirect=0", "-q", "-T", "5", "-O", "o"}));
}

// Only -q with no word of the user's keeps the terminal free of wget's
// output; "-c -q" is a word of the user's all the same.
TEST(WgetPrefix, DownloadsPrintNothingOnlyWhenQuietAndAlone) {
  const struct {
    WgetSettings wget;
    bool print_nothing;
  } cases[] = {
      {{"-q", ""}, true},
      {{"", ""}, false},
      {{"-q", "-q "}, false},
      {{"", "-q "}, false},
      {{"-q", "--tries=3 "}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(downloads_print_nothing(c.wget), c.print_nothing)
        << "[" << c.wget.verbosity << "] [" << c.wget.extra_args << "]";
}

TEST(ConversionCommand, GifInTheMapsDirectory) {
  EXPECT_EQ(conversion_command("my maps/", "m1-2.0000-3.0000"),
            (Words{"gif2png", "-O", "-d", "my maps/m1-2.0000-3.0000.gif"}));
  EXPECT_EQ(png_path("my maps/", "t"), "my maps/t.png");
}

// The GIF's path is the converter's last word; one that begins with "-"
// would be read as options.
TEST(ConversionCommand, PathNeverReadAsAnOption) {
  const struct {
    const char* maps_dir;
    const char* gif;
  } cases[] = {
      {"-maps/", "./-maps/t.gif"},
      {"-/", "./-/t.gif"},
      {"--/", "./--/t.gif"},
      {"maps/-x/", "maps/-x/t.gif"},
      {"/tmp/-maps/", "/tmp/-maps/t.gif"},
      {"./-maps/", "./-maps/t.gif"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conversion_command(c.maps_dir, "t"),
              (Words{"gif2png", "-O", "-d", c.gif}))
        << c.maps_dir;
    // Everything else names the files as the user wrote the directory.
    EXPECT_EQ(png_path(c.maps_dir, "t"), std::string(c.maps_dir) + "t.png");
  }
}

TEST(SplitWords, BlanksSeparate) {
  EXPECT_EQ(split_words(""), Words{});
  EXPECT_EQ(split_words("   "), Words{});
  EXPECT_EQ(split_words(" a  b\tc "), (Words{"a", "b", "c"}));
}

}  // namespace
}  // namespace tilegrab
