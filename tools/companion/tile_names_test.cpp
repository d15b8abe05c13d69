#include "tools/companion/tile_names.h"

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

TEST(TileNames, TakesPrintableUtf8) {
  for (const char* name :
       {"m198-47.0000-8.0000.png", "my maps.png", "Z\xC3\xBCrich.png",
        "\xE2\x82\xAC.png", "\xF0\x9F\x97\xBA.png", "a\xC2\xA0z.png", ""})
    EXPECT_EQ(unfit_name_reason(name), "") << name;
}

// Two names that differ only where the calibration files would change
// them must both be refused, and each named so that they stay apart.
TEST(TileNames, RefusesControlCharactersAndBytesThatAreNoUtf8) {
  const struct {
    std::string name;
    const char* reason;
  } cases[] = {
      {"x\x01y.png", "tile name 'x\\x01y.png' holds a control character"},
      {"x\x0cy.png", "tile name 'x\\x0Cy.png' holds a control character"},
      {"x\ty.png", "tile name 'x\\x09y.png' holds a control character"},
      {"x\ry.png", "tile name 'x\\x0Dy.png' holds a control character"},
      {"x\x7Fy.png", "tile name 'x\\x7Fy.png' holds a control character"},
      {std::string("x\0y.png", 7),
       "tile name 'x\\x00y.png' holds a control character"},
      // C1: U+0085, NEXT LINE.
      {"x\xC2\x85y.png",
       "tile name 'x\\xC2\\x85y.png' holds a control character"},
      {"x\xFFy.png", "tile name 'x\\xFFy.png' is not UTF-8"},
      {"x\xFEy.png", "tile name 'x\\xFEy.png' is not UTF-8"},
      // Cut short, overlong, a surrogate, beyond U+10FFFF.
      {"x\xC3.png", "tile name 'x\\xC3.png' is not UTF-8"},
      {"x\xC0\xAFy.png", "tile name 'x\\xC0\\xAFy.png' is not UTF-8"},
      {"x\xED\xA0\x80y.png", "tile name 'x\\xED\\xA0\\x80y.png' is not UTF-8"},
      {"x\xF4\x90\x80\x80y.png",
       "tile name 'x\\xF4\\x90\\x80\\x80y.png' is not UTF-8"},
      // Both: the control character is named.
      {"\x01\xFF.png", "tile name '\\x01\\xFF.png' holds a control character"},
      // A backslash of the name's own stays apart from an escape.
      {"a\\x01\x01.png",
       "tile name 'a\\\\x01\\x01.png' holds a control character"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unfit_name_reason(c.name), c.reason) << escaped_name(c.name);
}

TEST(TileNames, EscapesOnlyWhatCannotStandInALine) {
  EXPECT_EQ(escaped_name("Z\xC3\xBCrich tile.png"), "Z\xC3\xBCrich tile.png");
  EXPECT_EQ(escaped_name("../a\\b.png"), "../a\\\\b.png");
  EXPECT_EQ(escaped_name("a\r\n"), "a\\x0D\\x0A");
}

}  // namespace
}  // namespace tilegrab
