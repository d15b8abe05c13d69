// A tiny bitmap font for the picture's margins, five by seven pixels a
// character: digits, the decimal point and the compass letters N, S, E
// and W for the grid labels, and the few small letters and signs the
// scale bar and the legend of scales write ("5 km", "scales 1:25000 (on
// top), 1:300000 and coarser").
#pragma once

#include <cstdint>
#include <string_view>

namespace tilegrab {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// The rows of a character, top first, each a 5-bit mask whose highest
// bit is the leftmost pixel; nullptr for a character the font lacks.
const uint8_t* glyph(char c);

// Width in pixels of `text` drawn at `scale` (pixels per font pixel):
// one blank font column between characters.
int text_width(std::string_view text, int scale);

// Calls plot(x, y) for each pixel of `text` with its top left corner at
// (x, y).  A character the font lacks leaves a blank.
template <typename Plot>
void draw_text(std::string_view text, int x, int y, int scale, Plot plot) {
  for (char c : text) {
    if (const uint8_t* rows = glyph(c)) {
      for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < kGlyphWidth; ++column) {
          if (!(rows[row] >> (kGlyphWidth - 1 - column) & 1)) continue;
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
              plot(x + column * scale + dx, y + row * scale + dy);
        }
      }
    }
    x += (kGlyphWidth + 1) * scale;
  }
}

}  // namespace tilegrab
