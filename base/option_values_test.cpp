/*
 * Checks the three scanners against tables of input text, expected value and expected count of
 * consumed characters. Each table loop seeds the output with a marker before the call, so a row
 * that expects 0 consumed also proves that the output was left alone. Leading white space counts
 * as consumed, while trailing text does not.
 */
#include "base/option_values.h"

#include <climits>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace tilegrab {
namespace {

constexpr double kKeep = 12345.0;  // what an unreadable value leaves

struct NumberCase {
  const char* text;
  double value;
  std::size_t used;
};

TEST(ScanNumber, ReadsTheLongestNumberAtTheStart) {
  // Values are compared exactly, which works because both sides are the same double: "0x1.8" is 1
  // + 8/16 = 1.5, and an infinity equals HUGE_VAL.
  const NumberCase cases[] = {
      {"47", 47.0, 2},
      {"47.5abc", 47.5, 4},
      {"  \t-9.5", -9.5, 7},
      {"+1e3x", 1000.0, 4},
      {"1e", 1.0, 1},  // no exponent digits: the "e" is left
      {".5", 0.5, 2},
      {"0x1p4", 16.0, 5},  // hexadecimal floating point
      {"0x1.8", 1.5, 5},
      {"1e400", HUGE_VAL, 5},
      {"-1e400", -HUGE_VAL, 6},
      {"INF", HUGE_VAL, 3},
      {"-infinity!", -HUGE_VAL, 9},
      {"", kKeep, 0},
      {"   ", kKeep, 0},
      {"abc", kKeep, 0},
      {"-", kKeep, 0},
      {".", kKeep, 0},
      {"x47", kKeep, 0},
  };
  for (const NumberCase& c : cases) {
    double out = kKeep;
    EXPECT_EQ(scan_number(c.text, out), c.used) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

// Kept out of the table above because NaN compares unequal even to itself, so EXPECT_EQ on the
// value would fail.
TEST(ScanNumber, ReadsNotANumber) {
  for (const char* text : {"nan", "NaN", "-nan", "nan(1)"}) {
    double out = kKeep;
    EXPECT_EQ(scan_number(text, out), std::string(text).size()) << text;
    EXPECT_TRUE(std::isnan(out)) << text;
  }
}

TEST(ScanNumber, StopsAtAZeroByte) {
  double out = kKeep;
  // The explicit length 3 carries the zero byte into the view, where a plain C string would end at
  // it. The literal is split because "\07" would be read as one octal escape.
  EXPECT_EQ(scan_number(std::string_view("4\0"
                                         "7",
                                         3),
                        out),
            1u);
  EXPECT_EQ(out, 4.0);
}

struct IntegerCase {
  const char* text;
  int value;
  std::size_t used;
};

TEST(ScanInteger, ReadsBasePrefixesAndSaturates) {
  // Differs from every value in the table, so an untouched output can't pass for a parsed one.
  const int keep = 3000000;
  const IntegerCase cases[] = {
      {"300000", 300000, 6},
      {"0x1000", 4096, 6},
      {"0X1fZ", 31, 4},
      {"010", 8, 3},
      {"08", 0, 1},  // octal: the 8 is left
      {"0x", 0, 1},  // no hex digit: only the 0 is read
      {"0xg", 0, 1},
      {"0b101", 0, 1},  // no binary prefix
      {" -42km", -42, 4},
      {"+7", 7, 2},
      {"-0x10", -16, 5},
      {"1.5", 1, 1},
      {"2147483647", INT_MAX, 10},
      {"2147483648", INT_MAX, 10},
      {"-2147483648", INT_MIN, 11},
      {"-2147483649", INT_MIN, 11},
      {"99999999999999999999999999", INT_MAX, 26},
      {"-0xffffffffffffffffffff", INT_MIN, 23},
      {"", keep, 0},
      {"abc", keep, 0},
      {"-", keep, 0},
      {"+ 1", keep, 0},
      {"x10", keep, 0},
  };
  for (const IntegerCase& c : cases) {
    int out = keep;
    EXPECT_EQ(scan_integer(c.text, out), c.used) << c.text;
    EXPECT_EQ(out, c.value) << c.text;
  }
}

struct WordCase {
  const char* text;
  const char* word;
  std::size_t used;
};

TEST(ScanWord, TakesTheFirstWord) {
  const WordCase cases[] = {
      {"maps", "maps", 4}, {"  my maps", "my", 4}, {"\t-nv\n--x", "-nv", 4},
      {"a\vb", "a", 1},    {"", "kept", 0},        {" \t\r\n\f\v", "kept", 0},
  };
  // For "\t-nv\n--x" the count is 4, the tab plus three letters; the newline stays unread.
  for (const WordCase& c : cases) {
    std::string out = "kept";
    EXPECT_EQ(scan_word(c.text, out), c.used) << c.text;
    EXPECT_EQ(out, c.word) << c.text;
  }
}

}  // namespace
}  // namespace tilegrab
