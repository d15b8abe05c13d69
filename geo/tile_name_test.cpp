/*
 * Checks the exact text tile_name builds from a prefix, a scale and a centre, over a table of
 * ordinary and rounding cases and one very long name.
 */
#include "geo/tile_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tilegrab {
namespace {

struct NameCase {
  const char* prefix;
  int scale;
  double lat, lon;
  const char* name;
};

TEST(TileName, PrefixThousandsAndCentre) {
  // 1500 and 2000 both give 2 thousands, so at one centre these two scales share a name.
  const NameCase cases[] = {
      {"m", 197500, 47, 1, "m198-47.0000-1.0000"},
      {"m", 592500, 47, 1, "m592-47.0000-1.0000"},
      {"m", 300000, 47, 1, "m300-47.0000-1.0000"},
      {"m", 300000, -33.8, -70.6, "m300--33.8000--70.6000"},
      {"m", 1500, 47, 1, "m2-47.0000-1.0000"},
      {"m", 2000, 47, 1, "m2-47.0000-1.0000"},
      {"m", 7500, 47, 1, "m8-47.0000-1.0000"},
      // A centre that rounds to zero is written as 0, never as -0.
      {"x", 47400000, 0.00005, -0.00004, "x47400-0.0001-0.0000"},
      {"m", 3160000, -0.0, -0.0, "m3160-0.0000-0.0000"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(tile_name(c.prefix, c.scale, c.lat, c.lon), c.name);
}

TEST(TileName, LongNamesAreNeverCut) {
  std::string prefix(18, 'p');
  // 1e20 is exact in a double, so every digit is predictable; the whole name runs to 80
  // characters: 18 + 7 + 1 + 26 + 1 + 27.
  std::string name = tile_name(prefix, 2000000000, 1e20, -1e20);
  EXPECT_EQ(name, prefix +
                      "2000000-100000000000000000000.0000"
                      "--100000000000000000000.0000");
}

}  // namespace
}  // namespace tilegrab
