#include "geo/coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tilegrab {
namespace {

struct Conversion {
  double input;
  double expected;  // compared bit for bit
};

TEST(DegreesFromMinutes, ConvertsDegreesAndMinutes) {
  const Conversion cases[] = {
      {47.30, 47.49999999999999},
      {47.3015, 47.5025},
      {0.30, 0.5},
      {-0.30, -0.5},
      {47.0, 47.0},
      {0.60, 1.0},  // quotient exactly 1 is accepted
      {10.60, 11.0},
      {47.5999, 47.99983333333333},
      {-47.99, -48.650000000000006},  // negative values are never refused
      {-47.75, -48.25},
      // The largest and smallest whole parts of 32 bits, and beyond them.
      {2147483647.3, 2147483647.5},
      {-2147483648.3, -2147483648.5000005},
      {2147483648.3, 2147483648.5000005},
      {-2147483649.3, -2147483649.5000005},
      {3e9, 3e9},
      {1e300, 1e300},
  };
  for (const Conversion& c : cases) {
    std::optional<double> degrees = degrees_from_minutes(c.input);
    ASSERT_TRUE(degrees.has_value()) << c.input;
    EXPECT_EQ(*degrees, c.expected) << c.input;
  }
}

TEST(DegreesFromMinutes, RefusesMinutesAboveSixtyAndNonNumbers) {
  const double cases[] = {
      47.75,
      47.60,  // rounds to a quotient of 1.0000000000000024
      2147483647.99,
      4294967296.7,
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
  };
  for (double input : cases)
    EXPECT_EQ(degrees_from_minutes(input), std::nullopt) << input;
}

}  // namespace
}  // namespace tilegrab
