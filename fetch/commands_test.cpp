#include "fetch/commands.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

using Words = std::vector<std::string>;

TEST(WgetPrefix, DefaultSettings) {
  RunRequest s;
  EXPECT_EQ(wget_prefix(s, "maps/x.gif"),
            (Words{"wget", "-nd", "-t", "7", "-q", "-O", "maps/x.gif"}));
}

TEST(WgetPrefix, NoEmptyWordForTheEmptiedVerbosity) {
  RunRequest s;
  s.wget_verbosity = "";
  EXPECT_EQ(wget_prefix(s, "o"), (Words{"wget", "-nd", "-t", "7", "-O", "o"}));
}

TEST(WgetPrefix, EachAdditionalParameterIsOneWordAsItStands) {
  RunRequest s;
  s.extra_wget_args = "-nv --header=$(id) ' ";
  EXPECT_EQ(wget_prefix(s, "o"), (Words{"wget", "-nd", "-t", "7", "-q", "-nv",
                                        "--header=$(id)", "'", "-O", "o"}));
}

TEST(ConversionCommand, GifInTheMapsDirectory) {
  EXPECT_EQ(conversion_command("my maps/", "m1-2.0000-3.0000"),
            (Words{"gif2png", "-O", "-d", "my maps/m1-2.0000-3.0000.gif"}));
  EXPECT_EQ(png_path("my maps/", "t"), "my maps/t.png");
}

TEST(SplitWords, BlanksSeparate) {
  EXPECT_EQ(split_words(""), Words{});
  EXPECT_EQ(split_words("   "), Words{});
  EXPECT_EQ(split_words(" a  b\tc "), (Words{"a", "b", "c"}));
}

}  // namespace
}  // namespace tilegrab
