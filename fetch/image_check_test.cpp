#include "fetch/image_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fetch_test_support.h"

namespace tilegrab {
namespace {

using testing::small_gif;

TEST(GifIsWhole, Cases) {
  const std::string gif = small_gif();
  const struct {
    std::string bytes;
    bool whole;
    const char* what;
  } cases[] = {
      {gif, true, "one whole image"},
      {"GIF87a" + gif.substr(6), true, "the older version"},
      {gif + "junk after the trailer", false, "bytes after the trailer"},
      {gif + gif, false, "two images one after the other"},
      {gif.substr(0, gif.size() - 1), false, "no trailer"},
      {gif.substr(0, 20), false, "cut in the colour table"},
      {gif.substr(0, 33), false, "cut in the image's data"},
      // What wget leaves when a try after a broken one starts the file
      // over: the broken start, then the whole file.
      {gif.substr(0, 30) + gif, false, "a broken start, then the whole"},
      // The broken start ends in a comment whose length reaches into the
      // whole image, onto its extension's terminator: from there the
      // blocks run on to the whole image's trailer.
      {gif.substr(0, 19) + "\x21\xfe\x1a" + gif, false,
       "a broken start whose last block runs into the whole one's"},
      {gif.substr(0, 27) + "\x21\xfe\x0fmade as GIF89a." +
           std::string(1, '\0') + gif.substr(27),
       true, "a comment that names the format"},
      {"", false, "nothing"},
      {"PNG\r\n\x1a\n" + gif.substr(6), false, "no GIF header"},
      {"<html>404</html>", false, "an error page"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gif_is_whole(c.bytes), c.whole) << c.what;
}

// Headers in a comment of the first image, before the join, are not the
// whole image's: the one at the end is found behind them.
TEST(GifIsWhole, FindsTheJoinBehindManyHeadersInTheData) {
  const std::string gif = small_gif();
  std::string comment;
  for (int i = 0; i < 20; ++i) comment += "\x06GIF89a";
  std::string broken_start = gif.substr(0, 19) + "\x21\xfe" + comment + "\x1a";
  EXPECT_FALSE(gif_is_whole(broken_start + gif));
}

}  // namespace
}  // namespace tilegrab
