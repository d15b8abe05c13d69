/*
 * Checks read_png from file to sink: pictures are written to a scratch directory, read back
 * through read_file into a Collector, and compared pixel by pixel. Broken and oversized PNGs must
 * fail with the right message and at the right moment, which Collector shows by counting the calls
 * of begin. A last test has the sink itself end the reading.
 */
#include "tools/overview/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include "tools/companion/files.h"
#include "tools/overview/test_support.h"

namespace tilegrab {
namespace {

using testing::Picture;
using testing::PngLayout;
using testing::Rgba;

// Keeps what it is handed.
class Collector : public RowSink {
 public:
  bool begin(int width, int height, std::string&) override {
    picture.width = width;
    picture.height = height;
    // Counted, not flagged, so that a second begin for one picture would show.
    ++begun;
    return true;
  }
  void row(const uint8_t* rgba) override {
    for (int x = 0; x < picture.width; ++x, rgba += 4)
      picture.pixels.push_back({rgba[0], rgba[1], rgba[2], rgba[3]});
  }
  Picture picture;
  int begun = 0;
};

// A picture of five colours strewn at random, so that it compresses
// badly, some of them transparent or half so.
Picture pattern(int width, int height) {
  Picture p{width, height, {}};
  const Rgba colours[] = {{255, 0, 0, 255},
                          {0, 200, 0, 255},
                          {10, 20, 30, 0},
                          {90, 90, 250, 128},
                          {255, 255, 255, 255}};
  uint32_t random = 12345;
  for (int i = 0; i < width * height; ++i) {
    random = random * 1103515245u + 12345u;
    // The low bits of such a generator repeat quickly, so higher ones choose. The first step gives
    // 3554416254, whose upper half, 54236, leaves 1 when divided by 5: the opaque green.
    p.pixels.push_back(colours[(random >> 16) % 5]);
  }
  return p;
}

bool read_file(const std::string& path, Collector& collector,
               std::string& error) {
  File file;
  if (open_regular(path, file, error) != Opened::kOk) return false;
  return read_png(file.get(), collector, error);
}

TEST(ReadPng, ReadsEveryLayoutAsRgba) {
  // Neither side is a multiple of 8, so the interlaced case also covers passes that end in a
  // partial block.
  const Picture picture = pattern(13, 9);
  for (PngLayout layout :
       {PngLayout::kPalette, PngLayout::kPaletteInterlaced, PngLayout::kRgba}) {
    ScratchDir dir;
    const std::string path = dir.file("tile.png");
    testing::write_png_file(path, picture, layout);
    Collector collector;
    std::string error;
    ASSERT_TRUE(read_file(path, collector, error)) << error;
    EXPECT_EQ(collector.begun, 1);
    EXPECT_EQ(collector.picture.width, 13);
    EXPECT_EQ(collector.picture.height, 9);
    EXPECT_TRUE(collector.picture.pixels == picture.pixels)
        << "layout " << static_cast<int>(layout);
  }
}

TEST(ReadPng, ReadsSixteenBitGreyAsOpaqueRgb) {
  // Red carries the grey level: 128 here must come back as 128 in red, green and blue, with alpha
  // filled in as 255.
  Picture grey{3, 1, {{0, 0, 0, 255}, {128, 0, 0, 255}, {255, 0, 0, 255}}};
  ScratchDir dir;
  testing::write_png_file(dir.file("grey.png"), grey, PngLayout::kGrey16);
  Collector collector;
  std::string error;
  ASSERT_TRUE(read_file(dir.file("grey.png"), collector, error)) << error;
  EXPECT_EQ(collector.picture.pixels,
            (std::vector<Rgba>{
                {0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}}));
}

TEST(ReadPng, RefusesWhatIsNoSoundPng) {
  ScratchDir dir;
  testing::write_png_file(dir.file("whole.png"), pattern(40, 30),
                          PngLayout::kPalette);
  const std::string whole = read_text(dir.file("whole.png"));
  struct Case {
    const char* name;
    std::string bytes;
    // Null where the exact wording is left open; the prefix is still checked.
    const char* error;
    int begun;  // whether the rows had started
  };
  // The begun values tell how far each case gets: a picture refused by its header never reaches
  // the sink, while the half file still has its header and fails among the rows. 4097 x 4097 is
  // 16785409 pixels, just above the 16777216 allowed, with each side well under kMaxPngSide.
  const Case cases[] = {
      {"empty", "", "cannot read the PNG: Read Error", 0},
      {"garbage", std::string(100, 'x'), "cannot read the PNG: Not a PNG file",
       0},
      {"cut short", whole.substr(0, whole.size() / 2), nullptr, 1},
      {"too wide",
       testing::handmade_png(20000, 1, 8, PNG_COLOR_TYPE_RGB, 0, "x"),
       "cannot read the PNG: Invalid IHDR data (Image width exceeds user limit "
       "in IHDR)",
       0},
      {"too high",
       testing::handmade_png(1, 4000000000u, 8, PNG_COLOR_TYPE_RGB, 0, "x"),
       nullptr, 0},
      {"interlaced and too large",
       testing::handmade_png(4097, 4097, 8, PNG_COLOR_TYPE_RGB, 1, "x"),
       "cannot read the PNG: interlaced and too large to read", 0},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    write_text(path, c.bytes);
    Collector collector;
    std::string error;
    EXPECT_FALSE(read_file(path, collector, error)) << c.name;
    if (c.error) {
      EXPECT_EQ(error, c.error) << c.name;
    }
    EXPECT_TRUE(error.starts_with("cannot read the PNG: ")) << error;
    EXPECT_EQ(collector.begun, c.begun) << c.name;
  }
}

// A sink that refuses the picture ends the reading before any row.
TEST(ReadPng, StopsWhenTheSinkRefuses) {
  class Refuser : public RowSink {
   public:
    bool begin(int, int, std::string& error) override {
      error = "no room";
      return false;
    }
    void row(const uint8_t*) override { ++rows; }
    int rows = 0;
  };
  ScratchDir dir;
  testing::write_png_file(dir.file("t.png"), pattern(4, 4),
                          PngLayout::kPalette);
  File file;
  std::string error;
  ASSERT_EQ(open_regular(dir.file("t.png"), file, error), Opened::kOk);
  Refuser refuser;
  EXPECT_FALSE(read_png(file.get(), refuser, error));
  // The sink's own message comes through without the reader's usual prefix, as read_with returns
  // at once when begin fails.
  EXPECT_EQ(error, "no room");
  EXPECT_EQ(refuser.rows, 0);
}

}  // namespace
}  // namespace tilegrab
