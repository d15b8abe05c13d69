/*
 * Decodes small PNG files that the test writes into a scratch directory, and compares the size and
 * first pixel with one table row per file.
 */
#include "tools/calibrate/png_image.h"

#include <gtest/gtest.h>

#include "tools/calibrate/test_tiles.h"
#include "tools/companion/files.h"
#include "tools/companion/scratch_dir.h"

namespace tilegrab {
namespace {

TEST(ReadPngRgb, DecodesOntoWhite) {
  ScratchDir dir;
  testing::write_png(dir.file("solid.png"), 5, 3, 10, 20, 30);
  // Black at alpha 0, so the expected 255s can come only from the white background.
  testing::write_png(dir.file("clear.png"), 2, 2, 0, 0, 0, 0);
  // Forty bytes hold the 8-byte signature and the 25-byte IHDR chunk and end 7 bytes into the next
  // chunk.
  write_text(dir.file("cut.png"),
             read_text(dir.file("solid.png")).substr(0, 40));
  struct Case {
    const char* name;
    bool ok;
    int width, height;
    uint8_t first[3];
  } cases[] = {
      {"solid.png", true, 5, 3, {10, 20, 30}},
      {"clear.png", true, 2, 2, {255, 255, 255}},
      {"cut.png", false, 0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    std::string error;
    ASSERT_EQ(open_regular(dir.file(c.name), file, error), Opened::kOk);
    RgbImage image;
    std::string reason;
    ASSERT_EQ(read_png_rgb(file.get(), image, reason), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(reason.empty());
      continue;
    }
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // An assertion, so that the indexing below stays inside the vector; solid.png needs 5 * 3 * 3
    // = 45 bytes.
    ASSERT_EQ(image.rgb.size(), size_t(c.width) * c.height * 3);
    EXPECT_EQ(image.rgb[0], c.first[0]);
    EXPECT_EQ(image.rgb[1], c.first[1]);
    EXPECT_EQ(image.rgb[2], c.first[2]);
  }
}

}  // namespace
}  // namespace tilegrab
