/*
 * Runs read_png_size over a table of byte strings: good headers, cut or altered ones and other
 * data. Each row is written to a scratch file, opened again for reading and passed on, and then
 * the result, the reason and both sides are compared with the row.
 */
#include "tools/mappage/png_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tools/companion/files.h"
#include "tools/companion/scratch_dir.h"
#include "tools/mappage/test_png.h"

namespace mappage {
namespace {

using fixtures::png_header;

struct Case {
  const char* what;
  std::string bytes;
  bool read;
  int width;
  int height;
  const char* reason;
};

TEST(PngHeader, SizeOrWhyNot) {
  std::string damaged = png_header(900, 900);
  // Byte 12 follows the 8 signature bytes and the 4 of the chunk length, so only the chunk's name
  // is spoilt.
  damaged[12] = 'X';  // "XHDR"
  const Case cases[] = {
      {"a tile", png_header(1332, 1332), true, 1332, 1332, ""},
      {"wider than high", png_header(1998, 900), true, 1998, 900, ""},
      {"empty file", "", false, 0, 0, "is not a PNG image"},
      {"cut in the header", png_header(900, 900).substr(0, 20), false, 0, 0,
       "is not a PNG image"},
      {"a GIF", "GIF89a" + std::string(40, '\0'), false, 0, 0,
       "is not a PNG image"},
      {"no IHDR first", damaged, false, 0, 0,
       "is not a PNG image: its header is damaged"},
      {"no pixels", png_header(0, 900), false, 0, 0,
       "is not a PNG image: its size is not one"},
      {"beyond PNG's sizes", png_header(0x80000000U, 900), false, 0, 0,
       "is not a PNG image: its size is not one"},
  };
  companion::ScratchDir scratch;
  for (const Case& c : cases) {
    const std::string path = scratch.file("tile.png");
    companion::write_text(path, c.bytes);
    companion::File file(std::fopen(path.c_str(), "rb"));
    ASSERT_TRUE(file) << c.what;
    // The failing rows expect zero, so a size written before a refusal would show here.
    int width = 0;
    int height = 0;
    std::string reason;
    EXPECT_EQ(read_png_size(file.get(), width, height, reason), c.read)
        << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_EQ(width, c.width) << c.what;
    EXPECT_EQ(height, c.height) << c.what;
  }
}

}  // namespace
}  // namespace mappage
