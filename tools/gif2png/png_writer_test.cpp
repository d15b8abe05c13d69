#include "tools/gif2png/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include "bench/map_tiles.h"
#include "tools/gif2png/gif_reader.h"
#include "tools/gif2png/test_images.h"

namespace tilegrab {
namespace {

using testing::first_difference;
using testing::PngContents;
using testing::read_png;

// Builds a 23 x 11 image of 253 pixels. A width of 23 leaves a partly filled last byte in each row
// at 1, 2 and 4 bits per pixel, and 253 pixels leave five over after the groups of eight that the
// index check takes. `colours` must be from 1 to 256 for the indices to fit a byte.
IndexedImage image_of(int colours, int transparent) {
  IndexedImage image;
  image.width = 23;
  image.height = 11;
  // Red rises as blue falls, so no two entries are equal and the best effort has none to merge.
  for (int i = 0; i < colours; ++i)
    image.palette.push_back(
        Rgb{static_cast<uint8_t>(i), 7, static_cast<uint8_t>(255 - i)});
  // The row number i / 23 shifts the pattern from row to row. With 5 colours it is all that
  // varies, since i * 5 is then a multiple of 5: row 7 is all index 2.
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
        // -O keeps each pixel's colour but not its index.
        const IndexedImage expected =
            effort == Effort::kBest ? with_used_colours(image) : image;
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(encode_png(image, effort, png, error)) << error;
        PngContents contents;
        ASSERT_TRUE(read_png(png, contents, error)) << error;
        EXPECT_EQ(first_difference(contents.image, expected), "");
        EXPECT_EQ(testing::first_colour_difference(contents.image, image), "");
        EXPECT_EQ(contents.color_type, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(contents.interlace, PNG_INTERLACE_NONE);
        EXPECT_EQ(contents.bit_depth, png_bit_depth(expected.palette.size()));
        EXPECT_EQ(png_bit_depth(static_cast<size_t>(c.colours)), c.bit_depth);
        // One tRNS entry per index up to the transparent one, which alone
        // is not opaque.
        std::vector<uint8_t> alpha;
        if (expected.transparent >= 0) {
          alpha.assign(static_cast<size_t>(expected.transparent) + 1, 255);
          alpha.back() = 0;
        }
        EXPECT_EQ(contents.alpha, alpha);
      }
    }
  }
}

// An image one row high, and what with_used_colours should make of it.
struct Reduction {
  const char* name;
  std::vector<Rgb> palette;
  std::vector<uint8_t> pixels;
  int transparent;
  std::vector<Rgb> expected_palette;
  std::vector<uint8_t> expected_pixels;
  int expected_transparent;
};

// -O keeps the colours in use, each once, the transparent one first so
// that tRNS has a single entry.
TEST(PngWriter, BestEffortKeepsOnlyTheColoursInUse) {
  const Rgb a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9};
  const Reduction cases[] = {
      {"unused entries go",
       {a, b, c, a},
       {2, 0, 2, 0},
       -1,
       {a, c},
       {1, 0, 1, 0},
       -1},
      {"equal opaque entries merge",
       {a, b, a, c},
       {0, 2, 3, 2},
       -1,
       {a, c},
       {0, 0, 1, 0},
       -1},
      {"transparent first",
       {a, b, c, a},
       {0, 1, 2, 3},
       2,
       {c, a, b},
       {1, 2, 0, 1},
       0},
      {"transparent not merged with its colour",
       {a, a},
       {0, 1, 1},
       1,
       {a, a},
       {1, 0, 0},
       0},
      {"transparent unused", {a, b, c}, {0, 1, 0}, 2, {a, b}, {0, 1, 0}, -1},
  };
  for (const Reduction& r : cases) {
    SCOPED_TRACE(r.name);
    IndexedImage image;
    image.width = static_cast<int>(r.pixels.size());
    image.height = 1;
    image.palette = r.palette;
    image.pixels = r.pixels;
    image.transparent = r.transparent;
    const IndexedImage reduced = with_used_colours(image);
    EXPECT_EQ(reduced.palette, r.expected_palette);
    EXPECT_EQ(reduced.pixels, r.expected_pixels);
    EXPECT_EQ(reduced.transparent, r.expected_transparent);
    EXPECT_EQ(testing::first_colour_difference(reduced, image), "");
  }
}

// A smooth gradient over a palette in order: row filters pay there.
IndexedImage gradient() {
  IndexedImage image;
  image.width = 300;
  image.height = 200;
  for (int i = 0; i < 256; ++i) {
    auto v = static_cast<uint8_t>(i);
    image.palette.push_back(Rgb{v, v, v});
  }
  // The highest index is (299 + 398) / 3 = 232, within the palette. Neighbours differ by at most
  // 1, across or down, so differences between them are small, repetitive bytes.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels.push_back(static_cast<uint8_t>((x + 2 * y) / 3));
  return image;
}

// A map tile with every eighth of its rows for which `keep` is false
// drawn over by `other(x, y)`: an image whose parts deflate very
// differently, so that a few stretches of it need not tell the whole.
template <typename Keep, typename Other>
IndexedImage banded_tile(int colours, int size, Keep keep, Other other) {
  IndexedImage image = bench::map_tile(colours, size);
  const auto width = static_cast<size_t>(image.width);
  const auto height = static_cast<size_t>(image.height);
  for (size_t y = 0; y < height; ++y) {
    if (keep(y * 8 / height)) continue;
    for (size_t x = 0; x < width; ++x)
      image.pixels[y * width + x] = static_cast<uint8_t>(other(x, y));
  }
  return image;
}

TEST(PngWriter, BestEffortIsNeverLarger) {
  std::vector<IndexedImage> images = {testing::pattern(200, 150, 8),
                                      testing::pattern(333, 77, 1),
                                      image_of(17, -1), gradient()};
  for (int colours : {9, 32, 256})
    images.push_back(bench::map_tile(colours, 700));
  // Diagonal stripes, which row filters make small, in every other
  // eighth: -O's filters for the whole lose on the map between.
  images.push_back(banded_tile(
      256, 885, [](size_t eighth) { return eighth % 2 == 0; },
      [](size_t x, size_t y) { return (x / 3 + y) % 256; }));
  // One colour but for two eighths of map: -O's own stream is twice
  // plain mode's, on rows that a few stretches need not show.
  images.push_back(banded_tile(
      17, 1087, [](size_t eighth) { return eighth == 3 || eighth == 5; },
      [](size_t, size_t) { return 0; }));
  for (const IndexedImage& image : images) {
    SCOPED_TRACE(std::to_string(image.width) + " x " +
                 std::to_string(image.height) + ", " +
                 std::to_string(image.palette.size()) + " colours");
    std::vector<uint8_t> normal;
    std::vector<uint8_t> best;
    std::string error;
    ASSERT_TRUE(encode_png(image, Effort::kNormal, normal, error)) << error;
    ASSERT_TRUE(encode_png(image, Effort::kBest, best, error)) << error;
    EXPECT_LE(best.size(), normal.size());
    PngContents contents;
    ASSERT_TRUE(read_png(best, contents, error)) << error;
    EXPECT_EQ(testing::first_colour_difference(contents.image, image), "");
  }
}

// 114-byte GIFs the fuzzer found, images of a few colours hardly
// changing over hundreds of thousands of bytes of rows: on the first
// three -O once wrote PNGs a quarter larger than plain mode; on the
// fourth, whose rows deflate to some 500 bytes, samples of plain mode's
// stream, each with block headers of its own, once made -O look ahead
// when it was not, and it wrote a PNG an eighth larger.
const std::vector<std::vector<uint8_t>> kFuzzerFinds = {
    {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x01, 0x00, 0x08, 0xb3, 0x00,
     0xa1, 0x10, 0x00, 0x00, 0x47, 0x49, 0x01, 0x00, 0x00, 0x1d, 0x0a, 0x00,
     0x06, 0x00, 0x91, 0x01, 0x00, 0x00, 0xff, 0x00, 0x01, 0xff, 0x02, 0x01,
     0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0xfa, 0x8d, 0x0b, 0xf4,
     0x1f, 0x10, 0x1c, 0x57, 0xd8, 0x50, 0xa1, 0x91, 0x25, 0x06, 0x0f, 0xf0,
     0x2b, 0x21, 0xfb, 0x04, 0x01, 0x00, 0xf7, 0x0a, 0x00, 0x2c, 0x00, 0x00,
     0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x04, 0x1f, 0x10, 0x1c, 0x57,
     0xd8, 0x50, 0xa1, 0x91, 0x25, 0x92, 0x74, 0x18, 0xf2, 0x18, 0x5a, 0x30,
     0x55, 0xa7, 0x80, 0x6c, 0xdd, 0x57, 0xa8, 0xc7, 0xa9, 0x51, 0x0c, 0x8b,
     0x71, 0x89, 0x3c, 0x45, 0x00, 0x3b},  // 2595e6ea
    {0x47, 0x49, 0x46, 0x34, 0x00, 0x08, 0x61, 0x08, 0x38, 0x01, 0xb3, 0x00,
     0x41, 0x00, 0xff, 0xb3, 0x00, 0x00, 0x00, 0xff, 0x10, 0x01, 0xfe, 0x25,
     0x02, 0x4e, 0x32, 0x30, 0x5f, 0x30, 0x63, 0x78, 0x78, 0x61, 0x62, 0x79,
     0x76, 0x37, 0x38, 0x31, 0x5f, 0x5f, 0x73, 0x69, 0x5f, 0x63, 0x6c, 0x61,
     0x73, 0x73, 0x5f, 0x74, 0x79, 0x70, 0x65, 0x5f, 0x69, 0x6e, 0x0f, 0xf0,
     0x2b, 0x21, 0xf9, 0x04, 0x00, 0x15, 0x00, 0x01, 0x00, 0x2c, 0x00, 0x00,
     0x2b, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x04, 0x1f, 0x10, 0x1c, 0x57,
     0xd8, 0x50, 0x81, 0x91, 0x25, 0x92, 0x74, 0x18, 0xf2, 0x18, 0xda, 0x30,
     0x55, 0x57, 0x80, 0x6c, 0xdd, 0x57, 0xb8, 0xcf, 0xa9, 0x51, 0x0c, 0x8b,
     0x71, 0x09, 0x3c, 0xc5, 0x00, 0x3b},  // ac665ea2
    {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x01, 0x00, 0x08, 0xb3, 0x00,
     0xa1, 0x10, 0x00, 0x00, 0x47, 0x49, 0xc6, 0x38, 0x39, 0x61, 0x0a, 0x00,
     0x06, 0x00, 0x91, 0x01, 0x00, 0x00, 0xff, 0x00, 0x01, 0xfe, 0x02, 0x1d,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xfa, 0x8d, 0x0b, 0xf4,
     0x1f, 0x10, 0x1c, 0x57, 0xd8, 0x50, 0xa1, 0x91, 0x25, 0x06, 0x0f, 0x2b,
     0xf9, 0x21, 0xf0, 0x04, 0x01, 0x00, 0xf7, 0x0a, 0x00, 0x2c, 0x00, 0x00,
     0x00, 0x00, 0x08, 0x00, 0x08, 0x00, 0x00, 0x04, 0x1f, 0x10, 0x1c, 0x57,
     0xd8, 0x50, 0xa1, 0x91, 0x25, 0x92, 0x74, 0x18, 0xf2, 0x18, 0x5a, 0x30,
     0x55, 0x57, 0x80, 0x6c, 0xdd, 0x57, 0xa8, 0xc7, 0xa9, 0x51, 0x0c, 0x8b,
     0x71, 0x89, 0x3c, 0x45, 0x00, 0x3b},  // b2131c28
    {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x01, 0x23, 0x08, 0xb3, 0x00,
     0xa1, 0x10, 0x00, 0x47, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x4c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
     0x00, 0x2b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0xf4, 0x1f, 0xfa,
     0x1c, 0x0b, 0x8d, 0x57, 0xd8, 0x50, 0xa1, 0x91, 0x25, 0x06, 0x0f, 0x2b,
     0xf9, 0x21, 0xf0, 0x04, 0x01, 0x00, 0xf7, 0x0a, 0x00, 0x2c, 0x00, 0x00,
     0x00, 0x02, 0x08, 0x00, 0x08, 0x00, 0x00, 0x04, 0x1f, 0x10, 0x1c, 0x57,
     0xd8, 0x50, 0xa1, 0x91, 0x25, 0x92, 0x74, 0x18, 0xf2, 0x18, 0x5a, 0x35,
     0x55, 0x57, 0x80, 0x6c, 0xdd, 0x57, 0xa8, 0xc7, 0xa9, 0x51, 0x0c, 0x8b,
     0x71, 0x89, 0x3c, 0x45, 0x00, 0x3b},  // 97b48440
};

TEST(PngWriter, BestEffortIsNeverLargerOnTheFuzzersFinds) {
  for (size_t i = 0; i < kFuzzerFinds.size(); ++i) {
    SCOPED_TRACE("find " + std::to_string(i));
    IndexedImage image;
    std::string error;
    ASSERT_TRUE(decode_gif(kFuzzerFinds[i], image, error)) << error;
    std::vector<uint8_t> normal;
    std::vector<uint8_t> best;
    ASSERT_TRUE(encode_png(image, Effort::kNormal, normal, error)) << error;
    ASSERT_TRUE(encode_png(image, Effort::kBest, best, error)) << error;
    EXPECT_LE(best.size(), normal.size());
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
  // The pixels are checked eight at a time below 128 colours: an index
  // just beyond the palette anywhere in a group, or in the last pixels
  // beyond the whole groups, and above 127 colours one at a time.
  IndexedImage last_beyond = image_of(4, -1);
  last_beyond.pixels.back() = 4;
  IndexedImage far_beyond = image_of(127, -1);
  far_beyond.pixels[43] = 255;
  IndexedImage beyond_128 = image_of(128, -1);
  beyond_128.pixels[8] = 128;
  IndexedImage beyond_200 = image_of(200, -1);
  beyond_200.pixels[100] = 200;
  for (const IndexedImage* image :
       {&index_beyond, &transparent_beyond, &no_palette, &short_pixels,
        &last_beyond, &far_beyond, &beyond_128, &beyond_200}) {
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_FALSE(encode_png(*image, Effort::kNormal, png, error));
    EXPECT_EQ(error, "cannot encode the PNG: inconsistent image");
  }
}

}  // namespace
}  // namespace tilegrab
