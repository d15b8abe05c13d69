/*
 * Encodes a noise image under different size limits and as a part, to check how the quality falls
 * and that a box is cut out exactly.
 */
#include "tools/calibrate/jpeg_writer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tilegrab {
namespace {

// Noise: what a JPEG shrinks least.
RgbImage noise(int width, int height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  // A fixed start, so each run gets the same noise.
  uint32_t state = 12345;
  for (int i = 0; i < width * height * 3; ++i) {
    state = state * 1103515245u + 12345u;
    // The top byte, as the low bits of such a generator repeat after a few steps.
    image.rgb.push_back(uint8_t(state >> 24));
  }
  return image;
}

TEST(EncodeJpeg, FallsToALowerQualityUntilItFits) {
  const RgbImage image = noise(256, 256);
  std::string best, reason;
  ASSERT_TRUE(encode_jpeg(image, {0, 0, 256, 256}, SIZE_MAX, best, reason));
  EXPECT_EQ(best.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(best.substr(best.size() - 2), "\xFF\xD9");

  // One byte less than the best result rules out its quality, so a lower one must be used.
  std::string smaller;
  ASSERT_TRUE(
      encode_jpeg(image, {0, 0, 256, 256}, best.size() - 1, smaller, reason));
  EXPECT_LT(smaller.size(), best.size());

  std::string none = "untouched";
  EXPECT_FALSE(encode_jpeg(image, {0, 0, 256, 256}, 1000, none, reason));
  EXPECT_EQ(reason, "no JPEG quality makes a piece small enough");
  EXPECT_EQ(none, "untouched");

  // A part of the image: the same as the part on its own.
  std::string part, alone;
  ASSERT_TRUE(encode_jpeg(image, {0, 128, 256, 256}, SIZE_MAX, part, reason));
  RgbImage lower = image;
  lower.height = 128;
  // Drops the upper 128 rows, 256 * 128 * 3 = 98304 bytes.
  lower.rgb.erase(lower.rgb.begin(),
                  lower.rgb.begin() + ptrdiff_t{256} * 128 * 3);
  ASSERT_TRUE(encode_jpeg(lower, {0, 0, 256, 128}, SIZE_MAX, alone, reason));
  EXPECT_EQ(part, alone);
}

}  // namespace
}  // namespace tilegrab
