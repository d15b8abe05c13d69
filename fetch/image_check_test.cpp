#include "fetch/image_check.h"

#include <gtest/gtest.h>

#include <string>

#include "fetch/fetch_test_support.h"

namespace tilegrab {
namespace {

using testing::png_header;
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
      {"", false, "nothing"},
      {"PNG\r\n\x1a\n" + gif.substr(6), false, "no GIF header"},
      {"<html>404</html>", false, "an error page"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gif_is_whole(c.bytes), c.whole) << c.what;
}

TEST(PngSize, ReadsTheHeader) {
  EXPECT_EQ(png_size(png_header(1332, 1332)), (PixelSize{1332, 1332}));
  EXPECT_EQ(png_size(png_header(900, 600)), (PixelSize{900, 600}));
  // All four bytes count, also beyond what a signed 32-bit value holds.
  EXPECT_EQ(png_size(png_header(0x01020304, 0xfffffffe)),
            (PixelSize{0x01020304, 0xfffffffeLL}));
  EXPECT_EQ(png_size(png_header(900, 900).substr(0, 23)), std::nullopt);
  EXPECT_EQ(png_size("GIF89a" + png_header(900, 900).substr(6)), std::nullopt);
  std::string other_chunk = png_header(900, 900);
  other_chunk.replace(12, 4, "IDAT");
  EXPECT_EQ(png_size(other_chunk), std::nullopt);
}

}  // namespace
}  // namespace tilegrab
