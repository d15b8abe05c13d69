#include "tools/gif2png/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include "tools/gif2png/test_images.h"

namespace gif2png {
namespace {

using fixtures::first_difference;
using fixtures::PngContents;
using fixtures::read_png;

IndexedImage image_of(int colours, int transparent) {
  IndexedImage image;
  image.width = 23;
  image.height = 11;
  for (int i = 0; i < colours; ++i)
    image.palette.push_back(
        Rgb{static_cast<uint8_t>(i), 7, static_cast<uint8_t>(255 - i)});
  for (int i = 0; i < image.width * image.height; ++i)
    image.pixels.push_back(static_cast<uint8_t>((i * 5 + i / 23) % colours));
  image.transparent = transparent;
  return image;
}

struct Depth {
  int colours;
  int bit_depth;
};

TEST(PngWriter, WritesAPalettePngThatReadsBackTheSame) {
  const Depth cases[] = {{1, 1},  {2, 1},  {3, 2},   {4, 2},  {5, 4},
                         {16, 4}, {17, 8}, {255, 8}, {256, 8}};
  for (const Depth& c : cases) {
    for (Effort effort : {Effort::kNormal, Effort::kBest}) {
      for (int transparent : {-1, c.colours - 1}) {
        SCOPED_TRACE(std::to_string(c.colours) + " colours, " +
                     (effort == Effort::kBest ? "best" : "normal") +
                     ", transparent " + std::to_string(transparent));
        IndexedImage image = image_of(c.colours, transparent);
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(encode_png(image, effort, &png, &error)) << error;
        PngContents contents;
        ASSERT_TRUE(read_png(png, &contents, &error)) << error;
        EXPECT_EQ(first_difference(contents.image, image), "");
        EXPECT_EQ(contents.color_type, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(contents.interlace, PNG_INTERLACE_NONE);
        EXPECT_EQ(contents.bit_depth, c.bit_depth);
        EXPECT_EQ(png_bit_depth(static_cast<size_t>(c.colours)), c.bit_depth);
        // One tRNS entry per index up to the transparent one, which alone
        // is not opaque.
        std::vector<uint8_t> alpha;
        if (transparent >= 0) {
          alpha.assign(static_cast<size_t>(transparent) + 1, 255);
          alpha.back() = 0;
        }
        EXPECT_EQ(contents.alpha, alpha);
      }
    }
  }
}

TEST(PngWriter, BestEffortIsNeverLarger) {
  const IndexedImage images[] = {fixtures::pattern(200, 150, 8),
                                 fixtures::pattern(333, 77, 1),
                                 image_of(17, -1)};
  for (const IndexedImage& image : images) {
    std::vector<uint8_t> normal;
    std::vector<uint8_t> best;
    std::string error;
    ASSERT_TRUE(encode_png(image, Effort::kNormal, &normal, &error)) << error;
    ASSERT_TRUE(encode_png(image, Effort::kBest, &best, &error)) << error;
    EXPECT_LE(best.size(), normal.size())
        << image.width << " x " << image.height;
  }
}

TEST(PngWriter, RefusesAnInconsistentImage) {
  IndexedImage index_beyond = image_of(4, -1);
  index_beyond.pixels[17] = 4;
  IndexedImage transparent_beyond = image_of(4, 4);
  IndexedImage no_palette = image_of(4, -1);
  no_palette.palette.clear();
  IndexedImage short_pixels = image_of(4, -1);
  short_pixels.pixels.pop_back();
  for (const IndexedImage* image :
       {&index_beyond, &transparent_beyond, &no_palette, &short_pixels}) {
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_FALSE(encode_png(*image, Effort::kNormal, &png, &error));
    EXPECT_EQ(error, "cannot encode the PNG: inconsistent image");
  }
}

}  // namespace
}  // namespace gif2png
