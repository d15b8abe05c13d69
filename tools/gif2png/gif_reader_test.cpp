#include "tools/gif2png/gif_reader.h"

#include <gtest/gtest.h>

#include "tools/gif2png/test_images.h"

namespace tilegrab {
namespace {

using testing::encode_gif;
using testing::first_difference;
using testing::GifFrame;
using testing::GifLayout;
using testing::LzwCode;
using testing::pack_gif;
using testing::PackedGif;
using testing::pattern;

std::vector<Rgb> grey_palette(int entries) {
  std::vector<Rgb> palette;
  for (int i = 0; i < entries; ++i) {
    auto level = static_cast<uint8_t>(i * 255 / (entries - 1));
    palette.push_back(Rgb{level, level, level});
  }
  return palette;
}

std::vector<uint8_t> cut(std::vector<uint8_t> data, size_t size) {
  data.resize(size);
  return data;
}

struct RoundTrip {
  int width;
  int height;
  int bits;
  bool interlaced;
  int transparent;
};

TEST(GifReader, GivesBackThePixelsGiflibWrote) {
  const RoundTrip cases[] = {
      {1, 1, 1, false, -1},
      {7, 5, 1, false, -1},
      {13, 9, 2, false, 2},
      {16, 16, 4, false, 0},
      {31, 17, 8, false, 200},
      // Every pass of the interlace starts or ends somewhere in here.
      {5, 1, 3, true, -1},
      {5, 2, 3, true, -1},
      {5, 3, 3, true, 7},
      {5, 4, 3, true, -1},
      {5, 5, 3, true, -1},
      {5, 8, 3, true, -1},
      {5, 9, 3, true, -1},
      {5, 17, 3, true, -1},
      {64, 61, 8, true, 9},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                 (c.interlaced ? " interlaced" : ""));
    IndexedImage expected = pattern(c.width, c.height, c.bits);
    expected.transparent = c.transparent;
    IndexedImage decoded;
    std::string error;
    ASSERT_TRUE(decode_gif(encode_gif(expected, c.interlaced), decoded, error))
        << error;
    EXPECT_EQ(first_difference(decoded, expected), "");
  }
}

// The row order of an interlaced GIF, as the GIF89a standard lists it for
// an image of ten rows, written without giflib's help.
TEST(GifReader, PutsInterlacedRowsInPlace) {
  PackedGif gif;
  gif.width = 3;
  gif.height = 10;
  gif.bits = 4;
  gif.palette = grey_palette(16);
  gif.interlaced = true;
  for (int row : {0, 8, 4, 2, 6, 1, 3, 5, 7, 9})
    gif.rows_in_file_order.push_back(
        std::vector<uint8_t>(3, static_cast<uint8_t>(row)));
  IndexedImage decoded;
  std::string error;
  ASSERT_TRUE(decode_gif(pack_gif(gif), decoded, error)) << error;
  ASSERT_EQ(decoded.height, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(decoded.at(x, y), y) << "at (" << x << ", " << y << ")";

  gif.interlaced = false;
  ASSERT_TRUE(decode_gif(pack_gif(gif), decoded, error)) << error;
  EXPECT_EQ(decoded.at(0, 1), 8) << "rows of a plain GIF stay in file order";
}

TEST(GifReader, TakesTheFirstImageOnly) {
  IndexedImage first = pattern(8, 6, 2);
  GifLayout layout;
  layout.width = 8;
  layout.height = 6;
  layout.global_palette = first.palette;
  GifFrame frame;
  frame.width = 8;
  frame.height = 6;
  frame.pixels = first.pixels;
  layout.frames.push_back(frame);
  frame.pixels.assign(frame.pixels.size(), 3);
  frame.transparent = 3;
  frame.local_palette = grey_palette(4);
  layout.frames.push_back(frame);

  IndexedImage decoded;
  std::string error;
  ASSERT_TRUE(decode_gif(encode_gif(layout), decoded, error)) << error;
  EXPECT_EQ(first_difference(decoded, first), "");
}

// A graphic control block belongs to the next graphic, which may be a
// plain text block rather than the image.
TEST(GifReader, TakesTransparencyFromTheImagesOwnControlBlock) {
  PackedGif gif;
  gif.width = 2;
  gif.height = 2;
  gif.palette = grey_palette(4);
  gif.rows_in_file_order = {{0, 1}, {2, 3}};
  gif.transparent = 2;
  std::vector<uint8_t> data = pack_gif(gif);
  IndexedImage decoded;
  std::string error;
  ASSERT_TRUE(decode_gif(data, decoded, error)) << error;
  EXPECT_EQ(decoded.transparent, 2);

  const size_t after_control = 13 + 3 * 4 + 8;
  const uint8_t plain_text[] = {0x21, 0x01, 12, 0, 0, 0, 0,   2,   0, 2,
                                0,    8,    8,  1, 0, 2, 'h', 'i', 0};
  data.insert(data.begin() + after_control, std::begin(plain_text),
              std::end(plain_text));
  ASSERT_TRUE(decode_gif(data, decoded, error)) << error;
  EXPECT_EQ(decoded.transparent, -1);
}

struct Placement {
  const char* name;
  int transparent;
  std::vector<Rgb> local_palette;
  // The index expected where the image leaves the screen bare, and the
  // palette expected.
  uint8_t fill;
  std::vector<Rgb> palette;
};

// A 3 x 2 image at (2, 1) on a 6 x 4 screen whose background is entry 2
// of the global table.
TEST(GifReader, ComposesTheImageOnItsScreen) {
  const std::vector<Rgb> global = {
      {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}};
  const std::vector<Rgb> local = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
  const std::vector<Rgb> local_with_background = {
      {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {30, 0, 0}};
  std::vector<Rgb> local_extended = local;
  local_extended.push_back(global[2]);
  const Placement cases[] = {
      {"global table: background index", -1, {}, 2, global},
      {"transparent index wins", 1, {}, 1, global},
      {"local table holding the background colour", -1, local_with_background,
       3, local_with_background},
      {"local table gains the background colour", -1, local, 4, local_extended},
  };
  for (const Placement& c : cases) {
    SCOPED_TRACE(c.name);
    GifLayout layout;
    layout.width = 6;
    layout.height = 4;
    layout.background = 2;
    layout.global_palette = global;
    GifFrame frame;
    frame.left = 2;
    frame.top = 1;
    frame.width = 3;
    frame.height = 2;
    frame.pixels = {0, 1, 3, 3, 1, 0};
    frame.transparent = c.transparent;
    frame.local_palette = c.local_palette;
    layout.frames.push_back(frame);

    IndexedImage expected;
    expected.width = 6;
    expected.height = 4;
    expected.pixels.assign(24, c.fill);
    for (size_t y = 0; y < 2; ++y)
      for (size_t x = 0; x < 3; ++x)
        expected.pixels[(1 + y) * 6 + 2 + x] = frame.pixels[y * 3 + x];
    expected.palette = c.palette;
    expected.transparent = c.transparent;

    IndexedImage decoded;
    std::string error;
    ASSERT_TRUE(decode_gif(encode_gif(layout), decoded, error)) << error;
    EXPECT_EQ(first_difference(decoded, expected), "");
  }
}

struct Outside {
  const char* name;
  int left, top, width, height;
};

// An image that reaches outside its screen would grow the picture beyond
// what the file declares.
TEST(GifReader, RefusesAnImageOutsideItsScreen) {
  const Outside cases[] = {
      {"wider", 0, 0, 5, 3},
      {"taller", 0, 0, 4, 4},
      {"placed beyond the right edge", 3, 0, 2, 2},
      {"placed far below", 0, 60000, 2, 2},
  };
  for (const Outside& c : cases) {
    SCOPED_TRACE(c.name);
    GifLayout layout;
    layout.width = 4;
    layout.height = 3;
    layout.global_palette = grey_palette(2);
    GifFrame frame;
    frame.left = c.left;
    frame.top = c.top;
    frame.width = c.width;
    frame.height = c.height;
    frame.pixels.assign(
        static_cast<size_t>(c.width) * static_cast<size_t>(c.height), 1);
    layout.frames.push_back(frame);
    IndexedImage decoded;
    std::string error;
    EXPECT_FALSE(decode_gif(encode_gif(layout), decoded, error));
    const std::string expected =
        "damaged GIF: its image (" + std::to_string(c.width) + " x " +
        std::to_string(c.height) + " at " + std::to_string(c.left) + ", " +
        std::to_string(c.top) +
        ") lies outside its 4 x 3 screen; download "
        "it again";
    EXPECT_EQ(error, expected);
  }
}

// Once the first image's data is read to its terminating block, the file
// may end anywhere: the picture is whole.
TEST(GifReader, TakesAWholeFirstImageWhenTheFileEndsEarly) {
  const IndexedImage image = pattern(40, 30, 4);
  const std::vector<uint8_t> one = encode_gif(image);
  GifLayout layout;
  layout.width = 40;
  layout.height = 30;
  layout.global_palette = image.palette;
  GifFrame frame;
  frame.width = 40;
  frame.height = 30;
  frame.pixels = image.pixels;
  layout.frames = {frame, frame};
  const std::vector<uint8_t> two = encode_gif(layout);
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"without its trailer", cut(one, one.size() - 1)},
      {"second image cut short", cut(two, one.size() + 30)},
      {"second image's descriptor cut", cut(two, one.size() + 3)},
  };
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    IndexedImage decoded;
    std::string error;
    ASSERT_TRUE(decode_gif(data, decoded, error)) << error;
    EXPECT_EQ(first_difference(decoded, image), "");
  }
}

// An image that declares few pixels but carries data for many: decoding
// stops once its pixels are filled.
TEST(GifReader, StopsDecodingAtTheImagesLastPixel) {
  IndexedImage big = pattern(600, 600, 2);
  std::vector<uint8_t> data = encode_gif(big);
  // The screen and the image descriptor (after the 4-entry colour table)
  // say 5 x 4.
  const size_t descriptor = 13 + 3 * 4;
  ASSERT_EQ(data[descriptor], 0x2c);
  for (size_t at : {size_t{6}, descriptor + 5}) {
    data[at] = 5;
    data[at + 1] = 0;
    data[at + 2] = 4;
    data[at + 3] = 0;
  }
  IndexedImage decoded;
  std::string error;
  ASSERT_TRUE(decode_gif(data, decoded, error)) << error;
  ASSERT_EQ(decoded.width, 5);
  ASSERT_EQ(decoded.height, 4);
  // The first 20 pixels of the stream, five to a row.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(decoded.at(x, y), big.at((y * 5 + x) % 600, (y * 5 + x) / 600));
}

// A PNG may not use an index beyond its palette, nor mark one transparent.
TEST(GifReader, ExtendsThePaletteOverEveryIndexInUse) {
  PackedGif gif;
  gif.width = 4;
  gif.height = 1;
  gif.bits = 2;
  gif.palette = {{9, 9, 9}, {8, 8, 8}};
  gif.rows_in_file_order = {{0, 1, 2, 3}};
  gif.transparent = 6;
  IndexedImage decoded;
  std::string error;
  ASSERT_TRUE(decode_gif(pack_gif(gif), decoded, error)) << error;
  const std::vector<Rgb> expected = {{9, 9, 9}, {8, 8, 8}, {}, {}, {}, {}, {}};
  EXPECT_EQ(decoded.palette, expected);
  EXPECT_EQ(decoded.transparent, 6);
  EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{0, 1, 2, 3}));
}

// Once the table holds 4096 strings, codes stay 12 bits wide and add
// nothing until a clear code; the literals after that point still count.
TEST(GifReader, KeepsDecodingWithAFullStringTable) {
  const IndexedImage image = pattern(100, 60, 3);
  PackedGif gif;
  gif.width = 100;
  gif.height = 60;
  gif.bits = 3;
  gif.palette = image.palette;
  gif.one_clear = true;
  for (auto row = image.pixels.begin(); row != image.pixels.end(); row += 100)
    gif.rows_in_file_order.emplace_back(row, row + 100);
  IndexedImage decoded;
  std::string error;
  ASSERT_TRUE(decode_gif(pack_gif(gif), decoded, error)) << error;
  EXPECT_EQ(first_difference(decoded, image), "");
}

struct CodeStream {
  const char* name;
  int bits;
  std::vector<LzwCode> codes;
  std::vector<uint8_t> pixels;  // one row
};

// Streams the GIF writers do not make.  With code sizes below 2 the first
// code after a clear already outgrows the narrowest codes.
TEST(GifReader, DecodesUnusualCodeStreams) {
  const CodeStream cases[] = {
      {"no clear code first",
       2,
       {{0, 3}, {1, 3}, {2, 3}, {3, 4}, {5, 4}},
       {0, 1, 2, 3}},
      {"code size 1",
       1,
       {{2, 2}, {0, 2}, {1, 3}, {1, 3}, {0, 3}, {3, 3}},
       {0, 1, 1, 0}},
      {"code size 0", 0, {{1, 1}, {0, 1}, {3, 2}, {2, 3}}, {0, 0, 0}},
  };
  for (const CodeStream& c : cases) {
    SCOPED_TRACE(c.name);
    PackedGif gif;
    gif.width = static_cast<int>(c.pixels.size());
    gif.height = 1;
    gif.bits = c.bits;
    gif.palette = grey_palette(4);
    gif.codes = c.codes;
    IndexedImage decoded;
    std::string error;
    ASSERT_TRUE(decode_gif(pack_gif(gif), decoded, error)) << error;
    EXPECT_EQ(decoded.pixels, c.pixels);
  }
}

// Once the image's pixels are all there, what follows is not decoded:
// not even codes that would be damage.
TEST(GifReader, PassesOverTheDataAfterTheLastPixel) {
  PackedGif gif;
  gif.width = 3;
  gif.height = 1;
  gif.palette = grey_palette(4);
  gif.codes = {{4, 3}, {1, 3}, {2, 3}, {3, 3}};
  gif.codes.insert(gif.codes.end(), 20000, LzwCode{15, 4});
  IndexedImage decoded;
  std::string error;
  ASSERT_TRUE(decode_gif(pack_gif(gif), decoded, error)) << error;
  EXPECT_EQ(decoded.pixels, (std::vector<uint8_t>{1, 2, 3}));
}

struct DamagedData {
  const char* name;
  int bits;
  std::vector<LzwCode> codes;
  const char* error;
};

// Each on a 4 x 2 image, whose data starts with a clear code.
TEST(GifReader, RefusesDamagedImageData) {
  constexpr char kEndsEarly[] =
      "truncated GIF: the image data ends early; download it again";
  constexpr char kUndefined[] =
      "damaged GIF (its image data uses an LZW code not yet defined); "
      "download it again";
  const DamagedData cases[] = {
      // After a literal, 6 is being defined and may be used; 7 is not.
      {"a code beyond the table", 2, {{4, 3}, {0, 3}, {7, 3}}, kUndefined},
      {"a string code right after a clear", 2, {{4, 3}, {6, 3}}, kUndefined},
      {"an end code before the last pixel",
       2,
       {{4, 3}, {0, 3}, {1, 3}, {5, 3}},
       kEndsEarly},
      // Six bits: the last byte's two spare bits make no code.
      {"data that ends inside a code", 2, {{4, 3}, {0, 3}}, kEndsEarly},
      {"code size 9",
       9,
       {{512, 10}, {0, 10}, {513, 10}},
       "damaged GIF (its LZW code size is 9, more than the 8 bits a pixel "
       "has); download it again"},
      {"code size 12", 12, {}, "damaged GIF (its LZW code size is 12,"},
      {"code size 255", 255, {}, "damaged GIF (its LZW code size is 255,"},
  };
  for (const DamagedData& c : cases) {
    SCOPED_TRACE(c.name);
    PackedGif gif;
    gif.width = 4;
    gif.height = 2;
    gif.bits = c.bits;
    gif.palette = grey_palette(4);
    gif.codes = c.codes;
    if (gif.codes.empty()) gif.codes = {{0, 8}};
    IndexedImage decoded;
    std::string error;
    EXPECT_FALSE(decode_gif(pack_gif(gif), decoded, error));
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error)
        << "error: " << error;
  }
}

struct Refusal {
  const char* name;
  std::vector<uint8_t> data;
  const char* error;
};

TEST(GifReader, RefusesWhatIsNotAWholeGif) {
  const std::vector<uint8_t> gif = encode_gif(pattern(40, 30, 4));
  const std::string html = "<html><body>Not found</body></html>";
  std::vector<uint8_t> bad_record = gif;
  bad_record.back() = '!' + 1;  // neither extension, image nor trailer

  PackedGif huge;
  huge.width = 65535;
  huge.height = 65535;
  huge.palette = grey_palette(4);
  PackedGif wide_screen;  // a few bytes that ask for 16384 x 16384 pixels
  wide_screen.width = 16384;
  wide_screen.height = 16384;
  wide_screen.palette = grey_palette(2);
  wide_screen.bits = 2;
  wide_screen.rows_in_file_order = {{0}};
  PackedGif too_many;  // each side allowed, not both
  too_many.width = 8192;
  too_many.height = 4097;
  too_many.palette = grey_palette(2);
  PackedGif bare;
  bare.width = 2;
  bare.height = 1;
  bare.rows_in_file_order = {{0, 1}};

  constexpr char kNotGif[] = "not a GIF file";
  constexpr char kTruncated[] =
      "truncated GIF: the file ends early; download it again";
  const Refusal cases[] = {
      {"empty file", {}, kNotGif},
      {"HTML page", std::vector<uint8_t>(html.begin(), html.end()), kNotGif},
      {"PNG file", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}, kNotGif},
      {"signature only", cut(gif, 6), kTruncated},
      {"inside the screen descriptor", cut(gif, 10), kTruncated},
      {"inside the colour table", cut(gif, 20), kTruncated},
      {"inside the image data", cut(gif, gif.size() / 2), kTruncated},
      {"without the image data's terminator", cut(gif, gif.size() - 2),
       kTruncated},
      {"a foreign record", bad_record, "damaged GIF ("},
      {"no colour table", pack_gif(bare), "the GIF has no colour table"},
      {"65535 x 65535 pixels", pack_gif(huge),
       "image too large (65535 x 65535 pixels); at most 8192 pixels a side "
       "and 16777216 in all are converted"},
      {"a 16384 x 16384 screen", pack_gif(wide_screen),
       "image too large (16384 x 16384"},
      {"8192 x 4097 pixels", pack_gif(too_many),
       "image too large (8192 x 4097"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    IndexedImage decoded;
    std::string error;
    EXPECT_FALSE(decode_gif(c.data, decoded, error));
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error)
        << "error: " << error;
  }
}

}  // namespace
}  // namespace tilegrab
