/*
 * Checks the font's glyph table and the two functions that lay text out. draw_text is given a
 * callback that gathers the plotted pixels in a set, which is then compared with the glyphs' own
 * bits and with text_width.
 */
#include "tools/overview/font.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <utility>

namespace tilegrab {
namespace {

// The grid labels', the scale bar's and the legend's characters.
const char kLabelCharacters[] = "0123456789.NSEWacdeklmnoprst(),:";

TEST(Font, HasADistinctGlyphForEveryLabelCharacter) {
  std::set<std::string> shapes;
  for (const char* c = kLabelCharacters; *c; ++c) {
    const uint8_t* rows = glyph(*c);
    ASSERT_NE(rows, nullptr) << *c;
    // The seven rows as a string, so that the set can compare whole glyphs and refuse a repeated
    // one.
    std::string shape(rows, rows + kGlyphHeight);
    for (uint8_t row : shape) EXPECT_LT(row, 1 << kGlyphWidth) << *c;
    EXPECT_TRUE(shapes.insert(shape).second) << *c << " looks like another";
  }
  for (char c : {' ', '-', 'b', 'A', '\0'}) EXPECT_EQ(glyph(c), nullptr) << c;
}

TEST(Font, DrawsEachFontPixelAsAScaleSquare) {
  for (int scale : {1, 3}) {
    std::set<std::pair<int, int>> pixels;
    draw_text("1.", 10, 20, scale, [&](int x, int y) {
      pixels.insert({x, y});
    });
    int bits = 0;
    for (char c : {'1', '.'})
      for (int row = 0; row < kGlyphHeight; ++row)
        bits += std::popcount(static_cast<unsigned>(glyph(c)[row]));
    // At scale 3 each set bit becomes nine pixels; squares that overlapped would leave the set
    // smaller.
    EXPECT_EQ(pixels.size(), static_cast<size_t>(bits * scale * scale));
    // The top of the one's stem, column 2 of row 0.
    EXPECT_TRUE(pixels.count({10 + 2 * scale, 20}));
    for (auto [x, y] : pixels) {
      EXPECT_GE(x, 10);
      EXPECT_LT(x, 10 + text_width("1.", scale));
      EXPECT_GE(y, 20);
      EXPECT_LT(y, 20 + kGlyphHeight * scale);
    }
  }
}

TEST(Font, AdvancesOneBlankColumnPerCharacter) {
  EXPECT_EQ(text_width("", 2), 0);
  EXPECT_EQ(text_width("8", 1), 5);
  // Five characters take 5 * 6 - 1 = 29 columns, as no blank follows the last; scale 2 doubles
  // that.
  EXPECT_EQ(text_width("47.5N", 1), 29);
  EXPECT_EQ(text_width("47.5N", 2), 58);
  // An unknown character leaves its place blank.
  std::set<std::pair<int, int>> pixels;
  draw_text("?1", 0, 0, 1, [&](int x, int y) { pixels.insert({x, y}); });
  EXPECT_FALSE(pixels.empty());
  // The unknown character takes columns 0 to 5, so the "1" starts at 6 or later.
  for (auto [x, y] : pixels) EXPECT_GE(x, 6);
}

}  // namespace
}  // namespace tilegrab
