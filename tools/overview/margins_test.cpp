/*
 * Checks line breaking by itself, then the margins as a whole by scanning a drawn canvas pixel by
 * pixel. Constructing `Margins` moves the frame's map, and only then are the map's area and the
 * picture's size settled, so the canvas is made after it. The map is filled with a colour of its
 * own, so that lettering straying onto it shows.
 */
#include "tools/overview/margins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/overview/font.h"
#include "tools/overview/test_support.h"

namespace tilegrab {
namespace {

TEST(WrapText, BreaksAtBlanksWithinTheWidth) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* text;
    int characters;  // the width, in characters at scale 1
    Lines lines;
  };
  // "scales 1:25000 (on" has 18 characters and would have 24 with " top),", over the limit of 20.
  // Runs of blanks shrink to one.
  const Case cases[] = {
      {"scale 1:300000", 40, {"scale 1:300000"}},
      {"scales 1:25000 (on top), 1:300000",
       20,
       {"scales 1:25000 (on", "top), 1:300000"}},
      {"scales 1:25000", 3, {"scales", "1:25000"}},  // too wide: alone
      {"  a  b ", 10, {"a b"}},
      {"", 10, {}},
  };
  for (const Case& c : cases) {
    // n characters are 6n - 1 pixels wide.
    EXPECT_EQ(wrap_text(c.text, 6 * c.characters - 1, 1), c.lines) << c.text;
  }
  // A line exactly as wide as the limit still fits; one pixel less breaks it.
  EXPECT_EQ(wrap_text("ab cd", text_width("ab cd", 2), 2), Lines{"ab cd"});
  EXPECT_EQ(wrap_text("ab cd", text_width("ab cd", 2) - 1, 2),
            (Lines{"ab", "cd"}));
}

// What the margins draw: nothing on the map; the bar as long as it says.
TEST(Margins, LetterTheMarginsAndLeaveTheMapAlone) {
  struct Case {
    GeoRect extent;
    int size;
    std::string legend;
  };
  // The third map is 2 x 16 pixels: a third of its width is 0, so the bar's limit comes from two
  // character widths instead. The last has no legend lines at all.
  const Case cases[] = {
      {{46, 47, 7, 9}, 400, "scale 1:300000"},
      {{-33.95, -33.85, -70.7, -70.6},
       2000,
       "scales 1:25000 (on top), 1:50000, 1:300000"},
      {{46.3, 46.31, 8, 8.001}, 16, "scales 1:1000 (on top), 1:5000"},
      {{-80, 80, -180, 180}, 100, ""},
  };
  const Rgb map{1, 2, 3};
  const Rgb black{0, 0, 0};
  for (const Case& c : cases) {
    Frame frame = testing::make_frame(c.extent, c.size);
    const Margins margins(frame, c.legend);
    const PixelRect area = frame.area();
    ASSERT_GT(area.x0, 0);
    ASSERT_GT(area.y0, 0);
    ASSERT_LT(area.x1, margins.picture_width());
    ASSERT_LT(area.y1, margins.picture_height());
    Canvas canvas(margins.picture_width(), margins.picture_height(),
                  kMarginColour);
    for (int y = area.y0; y < area.y1; ++y)
      for (int x = area.x0; x < area.x1; ++x) canvas.at(x, y) = map;
    margins.draw(canvas, frame);

    int lettered = 0;
    for (int y = 0; y < canvas.height(); ++y) {
      for (int x = 0; x < canvas.width(); ++x) {
        bool on_map =
            x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
        if (on_map) {
          ASSERT_EQ(canvas.at(x, y), map) << x << "," << y;
        }
        lettered += canvas.at(x, y) == black;
      }
    }
    EXPECT_GT(lettered, 0) << c.size;

    // The bar: the first black row below the map at its west edge, its
    // label a gap after it.
    ASSERT_TRUE(margins.scale_bar()) << c.size;
    int found = 0;
    // Stops at the first row with black at the map's west edge; latitude labels end left of that
    // column and cannot be taken for the bar.
    for (int y = area.y1; y < canvas.height() && found == 0; ++y) {
      while (area.x0 + found < canvas.width() &&
             canvas.at(area.x0 + found, y) == black)
        ++found;
    }
    // The black run ends at the gap before the label, so its length is the bar's alone.
    EXPECT_EQ(found, margins.scale_bar()->pixels) << c.size;
  }
}

}  // namespace
}  // namespace tilegrab
