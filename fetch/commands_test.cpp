#include "fetch/commands.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

using Words = std::vector<std::string>;

TEST(WgetPrefix, DefaultSettings) {
  RunRequest s;
  EXPECT_EQ(wget_prefix(s, "maps/x.gif"),
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0", "-q",
                   "-O", "maps/x.gif"}));
}

TEST(WgetPrefix, NoEmptyWordForTheEmptiedVerbosity) {
  RunRequest s;
  s.wget_verbosity = "";
  EXPECT_EQ(wget_prefix(s, "o"), (Words{"wget", "-nd", "-t", "7", "-T", "60",
                                        "--start-pos=0", "-O", "o"}));
}

TEST(WgetPrefix, EachAdditionalParameterIsOneWordAsItStands) {
  RunRequest s;
  s.extra_wget_args = "-nv --header=$(id) ' ";
  EXPECT_EQ(wget_prefix(s, "o"),
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0", "-q",
                   "-nv", "--header=$(id)", "'", "-O", "o"}));
}

// A server that accepts and never answers holds a tile for a minute per
// try, not wget's quarter of an hour; a "-T" of the user's own comes later
// and so wins.
TEST(WgetPrefix, ReadTimeoutTheUserCanOverride) {
  RunRequest s;
  s.extra_wget_args = "-T 5 ";
  EXPECT_EQ(wget_prefix(s, "o"),
            (Words{"wget", "-nd", "-t", "7", "-T", "60", "--start-pos=0", "-q",
                   "-T", "5", "-O", "o"}));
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
