/*
 * Writes a small canvas with write_png and reads the file back, expecting the same size and
 * pixels.
 */
#include "tools/overview/png_writer.h"

#include <gtest/gtest.h>

#include "tools/overview/test_support.h"

namespace tilegrab {
namespace {

TEST(WritePng, WritesTheCanvasAsLibpngReadsIt) {
  Canvas canvas(7, 5, Rgb{224, 224, 224});
  for (int i = 0; i < 5; ++i) canvas.at(i, i) = Rgb{230, 0, 0};
  // Three different values would show swapped channels, and the last column a row cut short.
  canvas.at(6, 0) = Rgb{1, 2, 3};
  ScratchDir dir;
  const std::string path = dir.file("out.png");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string error;
  EXPECT_TRUE(write_png(canvas, file, error)) << error;
  // Closing first flushes the buffered bytes, so the reader sees the whole file.
  ASSERT_EQ(std::fclose(file), 0);

  testing::RgbPicture picture;
  ASSERT_TRUE(testing::read_rgb_file(path, picture, error)) << error;
  ASSERT_EQ(picture.width, 7);
  ASSERT_EQ(picture.height, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      EXPECT_EQ(picture.at(x, y), canvas.at(x, y)) << x << "," << y;
}

}  // namespace
}  // namespace tilegrab
