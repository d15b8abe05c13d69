#include "tools/calibrate/png_image.h"

#include <gtest/gtest.h>

#include "tools/calibrate/test_tiles.h"
#include "tools/companion/files.h"
#include "tools/companion/scratch_dir.h"

namespace tilegrab {
namespace {

std::string header(uint32_t width, uint32_t height, const char* type = "IHDR") {
  std::string h("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
  h += type;
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) h += char((v >> shift) & 0xFF);
  return h + std::string("\x08\x02\0\0\0", 5);
}

TEST(ReadPngSize, ReadsTheHeaderOnly) {
  struct Case {
    std::string bytes;
    bool ok;
    int width, height;
    const char* reason;
  } cases[] = {
      {header(1332, 1332), true, 1332, 1332, ""},
      {header(900, 1), true, 900, 1, ""},
      {header(0, 900), false, 0, 0, "has a PNG header with no usable size"},
      {header(1u << 31, 900), false, 0, 0,
       "has a PNG header with no usable size"},
      {header(900, 900, "IDAT"), false, 0, 0, "is not a PNG image"},
      {"GIF89a" + std::string(30, '\0'), false, 0, 0, "is not a PNG image"},
      {header(900, 900).substr(0, 20), false, 0, 0, "is not a PNG image"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    write_text(dir.file("t.png"), c.bytes);
    File file;
    std::string error;
    ASSERT_EQ(open_regular(dir.file("t.png"), file, error), Opened::kOk);
    int width = 0, height = 0;
    std::string reason;
    EXPECT_EQ(read_png_size(file.get(), width, height, reason), c.ok);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(reason, c.reason);
  }
}

TEST(ReadPngRgb, DecodesOntoWhite) {
  ScratchDir dir;
  testing::write_png(dir.file("solid.png"), 5, 3, 10, 20, 30);
  testing::write_png(dir.file("clear.png"), 2, 2, 0, 0, 0, 0);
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
    ASSERT_EQ(image.rgb.size(), size_t(c.width) * c.height * 3);
    EXPECT_EQ(image.rgb[0], c.first[0]);
    EXPECT_EQ(image.rgb[1], c.first[1]);
    EXPECT_EQ(image.rgb[2], c.first[2]);
  }
}

}  // namespace
}  // namespace tilegrab
