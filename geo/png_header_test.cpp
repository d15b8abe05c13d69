#include "geo/png_header.h"

#include <gtest/gtest.h>

#include <string>

namespace tilegrab {
namespace {

// A PNG's first bytes: signature, IHDR's length and type, the size and
// the rest of IHDR.
std::string header(unsigned width, unsigned height, unsigned length = 13,
                   const char* type = "IHDR") {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  auto add = [&png](unsigned value) {
    for (int shift = 24; shift >= 0; shift -= 8)
      png += static_cast<char>((value >> shift) & 0xff);
  };
  add(length);
  png += type;
  add(width);
  add(height);
  return png + std::string("\x08\x03\x00\x00\x00", 5);
}

TEST(PngSize, ReadsTheHeader) {
  EXPECT_EQ(png_size(header(1332, 1332)), (PixelSize{1332, 1332}));
  EXPECT_EQ(png_size(header(900, 600)), (PixelSize{900, 600}));
  // All four bytes count, also beyond what a signed 32-bit value holds.
  EXPECT_EQ(png_size(header(0x01020304, 0xfffffffe)),
            (PixelSize{0x01020304, 0xfffffffe}));
  EXPECT_EQ(png_size(header(900, 900).substr(0, 23)), std::nullopt);
  EXPECT_EQ(png_size("GIF89a" + header(900, 900).substr(6)), std::nullopt);
  EXPECT_EQ(png_size(header(900, 900, 13, "IDAT")), std::nullopt);
}

TEST(PngHeader, GivesIhdrsLengthAsWritten) {
  const struct { unsigned length; } cases[] = {{13}, {0}, {14}, {0xffffffff}};
  for (const auto& c : cases) {
    std::optional<PngHeader> h = png_header(header(900, 600, c.length));
    ASSERT_TRUE(h.has_value()) << c.length;
    EXPECT_EQ(h->ihdr_length, c.length);
    EXPECT_EQ(h->size, (PixelSize{900, 600}));
  }
}

}  // namespace
}  // namespace tilegrab
