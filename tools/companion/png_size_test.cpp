/*
 * Checks read_png_size against headers built by hand: each case is written to a scratch file,
 * opened again and read, and the result, both sides and the reason are compared.
 */
#include "tools/companion/png_size.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tools/companion/files.h"
#include "tools/companion/scratch_dir.h"

namespace tilegrab {
namespace {

std::string header(uint32_t width, uint32_t height, const char* type = "IHDR") {
  // The length is given because the bytes hold NULs, where a plain C string would end.
  std::string h("\x89PNG\r\n\x1a\n\0\0\0\x0d", 12);
  h += type;
  // Most significant byte first, as PNG stores its numbers.
  for (uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) h += char((v >> shift) & 0xFF);
  return h + std::string("\x08\x02\0\0\0", 5);
}

// The cases sit on both sides of the limit, 16384 and 16385. Cutting a header to 20 bytes leaves
// the width but no height.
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
      {header(1998, 900), true, 1998, 900, ""},
      {"", false, 0, 0, "is not a PNG image"},
      {header(1u << 14, 900), true, 1 << 14, 900, ""},
      {header(900, (1u << 14) + 1), false, 0, 0,
       "has a PNG header with no usable size"},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    write_text(dir.file("t.png"), c.bytes);
    File file;
    std::string error;
    ASSERT_EQ(open_regular(dir.file("t.png"), file, error), Opened::kOk);
    // Starting from zero shows that a refused file leaves both sides untouched.
    int width = 0, height = 0;
    std::string reason;
    EXPECT_EQ(read_png_size(file.get(), width, height, reason), c.ok);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(reason, c.reason);
  }
}

}  // namespace
}  // namespace tilegrab
