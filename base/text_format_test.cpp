/*
 * Checks the decimal formatter against fixed texts and against plain printf output, around the
 * point where a small negative number rounds to zero.
 */
#include "base/text_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tilegrab {
namespace {

// With 4 decimals -0.00004 rounds to zero and loses its sign, while -0.00005000001 rounds away
// from zero and keeps it.
TEST(FixedDecimals, AsPrintfWritesItButNeverANegativeZero) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0.0, 4, "0.0000"},
      {-0.0, 4, "0.0000"},
      {-0.0, 6, "0.000000"},
      {-0.00004, 4, "0.0000"},
      {-0.00004, 6, "-0.000040"},
      {-0.00005000001, 4, "-0.0001"},
      {-4e-7, 6, "0.000000"},
      {-0.0, 0, "0"},
      {-0.4, 0, "0"},
      {-10.0, 4, "-10.0000"},
      {-100.5, 1, "-100.5"},
      {8.658323, 4, "8.6583"},
      {-kInf, 2, "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixed_decimals(c.value, c.decimals), c.text)
        << c.value << " " << c.decimals;
    // Every other value is printf's own text.
    if (!std::signbit(c.value) || c.value < -1) {
      EXPECT_EQ(fixed_decimals(c.value, c.decimals),
                text_format("%.*f", c.decimals, c.value));
    }
  }
  // The texts are compared, because a NaN is unequal even to itself.
  EXPECT_EQ(fixed_decimals(std::nan(""), 3), text_format("%.3f", std::nan("")));
}

}  // namespace
}  // namespace tilegrab
