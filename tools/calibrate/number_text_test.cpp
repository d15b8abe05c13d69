/*
 * Runs the number functions over tables of cases that sit where rounding could go wrong: values
 * that round to zero, to the next whole degree, or text already as wide as its column.
 */
#include "tools/calibrate/number_text.h"

#include <gtest/gtest.h>

#include <clocale>

namespace tilegrab {
namespace {

TEST(Fixed, RoundsToTheDecimalsWithAFullStop) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {47.5, 6, "47.500000"},
      {-8.25, 3, "-8.250"},
      {0.0000004, 6, "0.000000"},
      {-0.0000004, 6, "0.000000"},
      {-0.0, 2, "0.00"},
      {1.0 / 3, 12, "0.333333333333"},
      {179.9999995, 6, "180.000000"},
      {2.5e-6, 9, "0.000002500"},
  };
  // A locale with a decimal comma, where there is one, changes nothing.
  const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  for (const Case& c : cases)
    EXPECT_EQ(fixed(c.value, c.decimals), c.text)
        << c.value << " comma " << comma;
  // The locale belongs to the whole process, so it is put back for the tests that run after this
  // one.
  std::setlocale(LC_NUMERIC, "C");
}

TEST(RightAligned, PadsOnTheLeftOnly) {
  EXPECT_EQ(right_aligned("7", 4), "   7");
  EXPECT_EQ(right_aligned("1234", 4), "1234");
  EXPECT_EQ(right_aligned("12345", 4), "12345");
}

// 47.99999999999 degrees is 2879999999.9994 millionths of a minute, which rounds to 2880000000,
// exactly 48 degrees.
TEST(DegreesMinutes, SplitsWithoutEverReachingSixtyMinutes) {
  struct Case {
    double value;
    int64_t degrees;
    const char* minutes;
    // Kept apart from the degrees because -0.1 gives 0 degrees, which cannot carry a minus sign.
    bool negative;
  } cases[] = {
      {47.5, 47, "30.000000", false},
      {-33.75, 33, "45.000000", true},
      {8.0, 8, "0.000000", false},
      {47.99999999999, 48, "0.000000", false},
      {-0.0000000001, 0, "0.000000", false},
      {-0.1, 0, "6.000000", true},
      {179.123456789, 179, "7.407407", false},
  };
  for (const Case& c : cases) {
    DegreesMinutes dm = degrees_minutes(c.value, 6);
    EXPECT_EQ(dm.degrees, c.degrees) << c.value;
    EXPECT_EQ(dm.minutes, c.minutes) << c.value;
    EXPECT_EQ(dm.negative, c.negative) << c.value;
  }
}

}  // namespace
}  // namespace tilegrab
